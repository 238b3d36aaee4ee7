#include "questionnaire/question_table.h"

namespace skedwiz {
namespace {

// Tags up to this number carry no extension.
constexpr int kLastTagWithoutExtension = 3;

bool RowIsAsked(const QuestionRow& row, const Branching& branching) {
  switch (row.when) {
    case AskedWhen::kAlways:
      return true;
    case AskedWhen::kCallingBranch:
      return branching.calling;
    case AskedWhen::kReceiveOnlyBranch:
      return !branching.calling;
    case AskedWhen::kEachTag:
    case AskedWhen::kEachTagFromTheFourth:
      return branching.tag_count > 0;
  }
  return false;
}

// The first tag question of tag `tag`, when the count asks for that tag.
std::optional<QuestionKey> TagQuestion(int tag, const Branching& branching) {
  if (tag > branching.tag_count) return std::nullopt;
  return QuestionKey{QuestionId::kLevel, tag};
}

// After a tag's level: its extension (from the fourth tag on), else the next tag.
std::optional<QuestionKey> AfterTagQuestion(const QuestionKey& key, const Branching& branching) {
  if (key.id == QuestionId::kLevel && key.tag > kLastTagWithoutExtension)
    return QuestionKey{QuestionId::kExtension, key.tag};
  return TagQuestion(key.tag + 1, branching);
}

bool IsTagRow(const QuestionRow& row) {
  return row.when == AskedWhen::kEachTag || row.when == AskedWhen::kEachTagFromTheFourth;
}

}  // namespace

QuestionKey FirstQuestion() {
  return {kQuestionTable.front().id, 0};
}

std::optional<QuestionKey> NextQuestion(const QuestionKey& key, const Branching& branching) {
  if (IsTagRow(RowOf(key.id))) return AfterTagQuestion(key, branching);
  for (std::size_t i = static_cast<std::size_t>(key.id) + 1; i < kQuestionTable.size(); ++i) {
    const QuestionRow& row = kQuestionTable[i];
    if (IsTagRow(row)) return TagQuestion(1, branching);
    if (RowIsAsked(row, branching)) return QuestionKey{row.id, 0};
  }
  return std::nullopt;
}

bool IsAsked(const QuestionKey& key, const Branching& branching) {
  const QuestionRow& row = RowOf(key.id);
  if (!RowIsAsked(row, branching)) return false;
  if (row.when == AskedWhen::kEachTag) return key.tag >= 1 && key.tag <= branching.tag_count;
  if (row.when == AskedWhen::kEachTagFromTheFourth)
    return key.tag > kLastTagWithoutExtension && key.tag <= branching.tag_count;
  return true;
}

std::string TagName(int tag) {
  // The count is a 16-bit answer, so every tag number fits.
  return "E" + NumberText(static_cast<std::int16_t>(tag));
}

Wanted WantedFor(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::kText:
    case AnswerKind::kYesNo:
      return Wanted::kText;
    case AnswerKind::kInteger:
      return Wanted::kInteger;
    case AnswerKind::kPair:
      return Wanted::kIntegerPair;
  }
  return Wanted::kText;
}

}  // namespace skedwiz
