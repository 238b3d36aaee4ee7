#include "questionnaire/errorlevel_tags.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "questionnaire/shown_notes.h"

namespace skedwiz {
namespace {

// Tags up to this number carry no extension.
constexpr int kLastTagWithoutExtension = 3;

void PrintHelp() {
  PrintLine("SKEDWIZ will now create the errorlevel tags for this event. The tags are");
  PrintLine("numbered for the number of errorlevels that are expected during the event");
  PrintLine("Example, if you are only running your maintainence for the day. You would");
  PrintText("only need E1=###. If you are running BINLEY in the ");
  PrintText("answer and wait");
  PrintLine(" for call");
  PrintLine("mode you would need at least E1=### E2=### and E3=###. E2 & E3 are the");
  PrintLine("errorlevels that tell BINKLEY what to do after it receives inbound mail");
  PrintLine("files.");
  PrintLine("");
}

// Each question below gives nothing when the operator went back from it.

std::optional<std::int16_t> AskLevel(std::string_view tag_name) {
  PrintText("Enter the errorlevel for ");
  PrintText(tag_name);
  PrintText("=");
  return AskIntegerOrBack("### or ## ", QuestionMark::kNone);
}

// The extension part of a tag item: a comma and the upper-cased answer.
std::optional<std::string> AskExtension(int tag_number, std::string_view tag_name, bool last) {
  PrintText("Enter the extension that will trigger");
  PrintText(tag_name);
  PrintText("=");
  const std::optional<std::string> answer = AskTextOrBack(" (ex. TIC)", QuestionMark::kNone);
  if (!answer) return std::nullopt;
  const std::string extension = UpperCase(*answer);
  PrintNotes(ExtensionNotes(tag_number, extension, last));
  return "," + extension;
}

// Tags 1 to 3 have no extension part; every later tag asks for its own.
std::optional<std::string> AskExtensionPart(int tag_number, std::string_view tag_name, bool last) {
  if (tag_number <= kLastTagWithoutExtension) return std::string();
  return AskExtension(tag_number, tag_name, last);
}

// Appends one tag item; false when the operator went back.
bool AskAndAppendTag(std::string& field, int tag_number, bool last, const MailerRules& rules) {
  // The count is a 16-bit answer, so every tag number fits.
  const std::string tag_name = "E" + NumberText(static_cast<std::int16_t>(tag_number));
  const std::optional<std::int16_t> level = AskLevel(tag_name);
  if (!level) return false;
  PrintNotes(LevelNotes(tag_number, *level, rules));
  const std::optional<std::string> extension_part = AskExtensionPart(tag_number, tag_name, last);
  if (!extension_part) return false;
  field += ' ';
  field += tag_name;
  field += '=';
  field += NumberText(*level);
  field += *extension_part;
  return true;
}

}  // namespace

std::optional<std::string> AskErrorlevelTags(const MailerRules& rules) {
  ClearPromptArea();
  PrintHeldLines();
  PrintHelp();
  const std::optional<std::int16_t> count =
      AskIntegerOrBack("Enter the number of E=#'s for this event, start with (enter 0 to quit)",
                       QuestionMark::kNone);
  if (!count) return std::nullopt;
  PrintNotes(TagCountNotes(*count));
  std::string field;
  // An int runs past 32767 without wrapping, so the largest count ends the loop too.
  for (int tag_number = 1; tag_number <= *count; ++tag_number)
    if (!AskAndAppendTag(field, tag_number, tag_number == *count, rules)) return std::nullopt;
  return field;
}

}  // namespace skedwiz
