// The F1 help: a text for every question, for both mailers, that fits the
// prompt window's width and holds nothing a terminal would act on; and the
// event line read in plain words.
#include "questionnaire/help_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace skedwiz {
namespace {

using ::testing::HasSubstr;

constexpr std::size_t kScreenWidth = 80;

// A topic with the levels it is asked for.
struct Asked {
  HelpTopic topic;
  int first_level;
  int last_level;
};

const std::vector<Asked> kEveryQuestion = {
    {HelpTopic::kFolder, 0, 0},          {HelpTopic::kDays, 0, 0},
    {HelpTopic::kStartTime, 0, 0},       {HelpTopic::kEndTime, 0, 0},
    {HelpTopic::kCrashMail, 0, 0},       {HelpTopic::kIgnoreCmFlag, 0, 0},
    {HelpTopic::kLongDistance, 0, 0},    {HelpTopic::kWait, 0, 0},
    {HelpTopic::kAttempts, 0, 0},        {HelpTopic::kDynamic, 0, 0},
    {HelpTopic::kForceCall, 0, 0},       {HelpTopic::kReceiveOnly, 0, 0},
    {HelpTopic::kInboundRequests, 0, 0}, {HelpTopic::kHumanCallers, 0, 0},
    {HelpTopic::kForced, 0, 0},          {HelpTopic::kLevelCount, 0, 0},
    {HelpTopic::kLevel, 1, 9},           {HelpTopic::kExtension, 4, 9},
    {HelpTopic::kWrite, 0, 0},           {HelpTopic::kAddAnother, 0, 0},
};

// Printable ASCII only: no control byte, no escape, no stray byte.
bool IsPlainText(const std::string& line) {
  for (const char c : line)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void ExpectFitsTheScreen(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kScreenWidth) << line;
    EXPECT_TRUE(IsPlainText(line)) << line;
    EXPECT_FALSE(line.empty()) << "an empty help line";
    EXPECT_NE(line.back(), ' ') << line;
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(HelpLines, EveryQuestionHasAShortPlainTextForBothMailers) {
  for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
    for (const Asked& asked : kEveryQuestion) {
      for (int level = asked.first_level; level <= asked.last_level; ++level) {
        SCOPED_TRACE("topic " + std::to_string(static_cast<int>(asked.topic)) + " level " +
                     std::to_string(level) + (mailer == MailerKind::kXe ? " xe" : " classic"));
        const std::vector<std::string> lines = HelpLines(asked.topic, level, mailer);
        EXPECT_FALSE(lines.empty());
        // Room for the question under it in the sixteen rows of the prompt window.
        EXPECT_LE(lines.size(), 6u);
        ExpectFitsTheScreen(lines);
      }
    }
  }
}

// The facts an operator most needs at each question, told where it is asked.
struct HelpCase {
  const char* what;
  HelpTopic topic;
  int level;
  MailerKind mailer;
  std::vector<std::string> facts;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.what;
}

class HelpFacts : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpFacts, AreSaidInTheHelpOfTheirQuestion) {
  const std::string text = Joined(HelpLines(GetParam().topic, GetParam().level, GetParam().mailer));
  for (const std::string& fact : GetParam().facts) EXPECT_THAT(text, HasSubstr(fact));
}

constexpr MailerKind kClassic = MailerKind::kClassic;
constexpr MailerKind kXe = MailerKind::kXe;

INSTANTIATE_TEST_SUITE_P(
    Questions, HelpFacts,
    ::testing::Values(
        HelpCase{"days",
                 HelpTopic::kDays,
                 0,
                 kClassic,
                 {"All", "Week (Monday to Friday)", "WkEnd", "(Saturday and Sunday)",
                  "Sun Mon Tue Wed Thu Fri Sat", "Tue|Thu", "goes last"}},
        HelpCase{"start",
                 HelpTopic::kStartTime,
                 0,
                 kClassic,
                 {"H:MM", "24-hour", "0:00 to 24:00", "No event runs past midnight"}},
        HelpCase{"end",
                 HelpTopic::kEndTime,
                 0,
                 kClassic,
                 {"at most 24:00", "23:00 to 24:00 and 0:00", "one hour"}},
        HelpCase{"crash mail", HelpTopic::kCrashMail, 0, kClassic, {"writes C", "crash"}},
        HelpCase{"#CM", HelpTopic::kIgnoreCmFlag, 0, kClassic, {"writes M", "#CM"}},
        HelpCase{"long distance",
                 HelpTopic::kLongDistance,
                 0,
                 kClassic,
                 {"writes L>0", "writes L=0", "at least 1", "cost 0"}},
        HelpCase{"long distance for XE",
                 HelpTopic::kLongDistance,
                 0,
                 kXe,
                 {"writes Li>0", "writes Li=0"}},
        HelpCase{"wait", HelpTopic::kWait, 0, kClassic, {"120", "1800"}},
        HelpCase{"wait for XE", HelpTopic::kWait, 0, kXe, {"120", "655"}},
        HelpCase{"tries",
                 HelpTopic::kAttempts,
                 0,
                 kClassic,
                 {"T=2,10", "connected but failed", "1 to 8"}},
        HelpCase{"dynamic",
                 HelpTopic::kDynamic,
                 0,
                 kClassic,
                 {"writes D", "no more mail", "never ends early"}},
        HelpCase{"force call",
                 HelpTopic::kForceCall,
                 0,
                 kClassic,
                 {"Only n means no", "n writes X", "file", "requests of its own"}},
        HelpCase{"receive only",
                 HelpTopic::kReceiveOnly,
                 0,
                 kClassic,
                 {"writes R", "no outgoing calls"}},
        HelpCase{
            "inbound requests", HelpTopic::kInboundRequests, 0, kClassic, {"writes N", "refuses"}},
        HelpCase{
            "human callers", HelpTopic::kHumanCallers, 0, kClassic, {"writes B", "turned away"}},
        HelpCase{"forced",
                 HelpTopic::kForced,
                 0,
                 kClassic,
                 {"writes F", "late, once that day", "no event above it holds"}},
        HelpCase{"count", HelpTopic::kLevelCount, 0, kClassic, {"E1 to E9", "exit status"}},
        HelpCase{"E1",
                 HelpTopic::kLevel,
                 1,
                 kClassic,
                 {"when the event starts", "0 means no exit", "batch file", "low 8 bits"}},
        HelpCase{"E1 for XE", HelpTopic::kLevel, 1, kXe, {"one byte", "300 is 44"}},
        HelpCase{"E2", HelpTopic::kLevel, 2, kClassic, {"mail", "received"}},
        HelpCase{"E3", HelpTopic::kLevel, 3, kClassic, {"compressed mail"}},
        HelpCase{"E7", HelpTopic::kLevel, 7, kClassic, {"E7:", "extension"}},
        HelpCase{"E7's extension",
                 HelpTopic::kExtension,
                 7,
                 kClassic,
                 {"E7's level", "E7=80,TIC", "3 characters"}},
        HelpCase{"write", HelpTopic::kWrite, 0, kClassic, {"binkley.evt"}},
        HelpCase{"add another", HelpTopic::kAddAnother, 0, kClassic, {"another event"}}));

}  // namespace
}  // namespace skedwiz
