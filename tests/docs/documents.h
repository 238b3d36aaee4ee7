// The examples of the README and the manual page, as the documents mark them
// for the tests: a marker a reader does not see stands right before each block
// (an HTML comment before a fenced block in Markdown, a roff comment before a
// `.nf` block in the manual page), naming what kind of example follows.
//
//   <!-- example: KIND ARGUMENTS -->        .\" example: KIND ARGUMENTS
//   ```                                     .RS
//   ...                                     .nf
//   ```                                     ...
//                                           .fi
#pragma once

#include <string>
#include <vector>

namespace skedwiz::testing {

enum class DocumentFormat { kMarkdown, kRoff };

struct DocumentExample {
  int marker_line = 0;  // from 1, for messages
  std::string kind;
  std::string arguments;           // the rest of the marker, trimmed
  std::vector<std::string> lines;  // the block as a reader sees it (roff escapes undone)
  std::size_t first_line = 0;      // the block's first and past-last lines in the document, from 0
  std::size_t end_line = 0;
};

struct Document {
  std::string path;  // in the repository
  DocumentFormat format = DocumentFormat::kMarkdown;
  std::vector<std::string> lines{};  // as the file holds them
  std::vector<DocumentExample> examples{};
  // Blocks without a marker and markers without a block, as "line N: why".
  std::vector<std::string> faults{};
};

Document ReadDocument(const std::string& source_folder, const std::string& path,
                      DocumentFormat format);

// The text of a line as the document must hold it to show `shown`.
std::string DocumentLine(DocumentFormat format, const std::string& shown);

// The document with the block of `example` holding `lines` instead, written back.
void ReplaceBlock(Document& document, const DocumentExample& example,
                  const std::vector<std::string>& lines);
void WriteDocument(const std::string& source_folder, const Document& document);

// Trailing blanks dropped: a document can't be trusted to keep them.
std::vector<std::string> TextLines(const std::string& text);

// Empty when the two are equal; otherwise a line diff, `-` for what the
// document shows and `+` for what the program gave.
std::string LineDiff(const std::vector<std::string>& shown, const std::vector<std::string>& got);

}  // namespace skedwiz::testing
