#include "questionnaire/help_texts.h"

#include <array>
#include <span>
#include <string_view>

namespace skedwiz {
namespace {

using Text = std::span<const std::string_view>;

// The help of each question, in the words of what the mailer does with the
// answer. Where the two readers take the answer alike, one text serves both.
struct TopicText {
  HelpTopic topic;
  Text classic;
  Text xe;  // empty: the classic text
};

constexpr std::array<std::string_view, 5> kFolder = {
    "The folder of the mailer's event file, binkley.evt, as in C:\\BT\\ or /bbs/bt/.",
    "Each event you confirm is added as one line at the end of that file; the lines",
    "already in it are never changed. A missing file is made (and removed again at",
    "the end if nothing was written to it). Name the folder the mailer itself reads",
    "its events from: it reads no other file.",
};

constexpr std::array<std::string_view, 6> kDays = {
    "The days the event holds: All (every day), Week (Monday to Friday), WkEnd",
    "(Saturday and Sunday), or Sun Mon Tue Wed Thu Fri Sat. Join several with |",
    "and no blank, as in Tue|Thu or Sat|Sun; the letter case does not matter.",
    "A comma, a blank or a longer name (Sunday, Weekend) makes the mailer skip the",
    "event. The mailer runs the first event, from the top of the file, whose days",
    "and times hold the minute: so an event for every day and hour goes last.",
};

constexpr std::array<std::string_view, 5> kStartTime = {
    "The time the event starts, as H:MM on the 24-hour clock, from 0:00 to 24:00:",
    "14:00 for 2:00 PM (the mailer does not read AM or PM). Minutes of 60 or more",
    "roll over into the hours (22:60 is 23:00), and a start of 24:00 never comes.",
    "No event runs past midnight: for 23:00 to 6:00 write two events, one from",
    "23:00 to 24:00 and one from 0:00 to 6:00.",
};

constexpr std::array<std::string_view, 6> kEndTime = {
    "The time the event ends, as H:MM on the 24-hour clock, at most 24:00 (the end",
    "of the day). The event holds from its start up to the minute before its end.",
    "An end before the start makes the mailer skip the event: no event runs past",
    "midnight, so for 23:00 to 6:00 write two events, 23:00 to 24:00 and 0:00 to",
    "6:00. The same time as the start holds only that minute, as a forced event or",
    "a maintenance exit needs. With no end time the event lasts one hour.",
};

constexpr std::array<std::string_view, 5> kCrashMail = {
    "y writes C: during the event the mailer calls out only with mail marked",
    "crash; normal mail waits for another event. The questions about calling",
    "out follow.",
    "Any other answer writes no C and asks whether the event is receive only; an",
    "event with neither C nor R calls out with all its mail.",
};

constexpr std::array<std::string_view, 5> kIgnoreCmFlag = {
    "y writes M: the mailer also calls nodes that the nodelist does not mark #CM",
    "(taking mail at any hour). Without M such nodes are not called during the",
    "event, and mail for them waits for their mail hour.",
    "It suits a mail hour event, when every node takes mail. Any other answer",
    "writes no M.",
};

constexpr std::array<std::string_view, 4> kLongDistanceClassic = {
    "y writes L>0: during the event the mailer calls only nodes whose cost in the",
    "nodelist is at least 1 (long distance), and no node of cost 0.",
    "Any other answer writes L=0: it calls only nodes of cost 0 (local calls).",
    "Either way one kind of node is not called during this event.",
};

constexpr std::array<std::string_view, 5> kLongDistanceXe = {
    "y writes Li>0: during the event the mailer calls only nodes whose cost in the",
    "nodelist is at least 1 (long distance), and no node of cost 0.",
    "Any other answer writes Li=0: it calls only nodes of cost 0 (local calls).",
    "The later mailer (XE) refuses the classic L>0 and L=0; these are its forms of",
    "the same limits. The classic mailer reads Li>0 as cost 0 only.",
};

constexpr std::array<std::string_view, 4> kWaitClassic = {
    "The seconds the mailer waits between its outgoing calls during the event",
    "(about that long: it picks a time at random around it). A number above 0",
    "writes A=n; 0 writes nothing, and the mailer waits its default of 120",
    "seconds. The mailer skips an event whose wait is above 1800.",
};

constexpr std::array<std::string_view, 5> kWaitXe = {
    "The seconds the mailer waits between its outgoing calls during the event",
    "(about that long: it picks a time at random around it). A number above 0",
    "writes A=n; 0 writes nothing, and the mailer waits its default of 120",
    "seconds. The later mailer (XE) skips an event whose wait is above 655",
    "(the classic one takes up to 1800).",
};

constexpr std::array<std::string_view, 5> kAttempts = {
    "Two numbers joined by a comma, as in 2,10, written as T=2,10. During the",
    "event the mailer gives up a node after the first number of calls that",
    "connected but failed, or after the second number of calls that got no",
    "connection. The first number must be 1 to 8, or the mailer skips the event.",
    "Without T the mailer takes 3 and 10000.",
};

constexpr std::array<std::string_view, 5> kDynamic = {
    "y writes D: the event ends as soon as there is no more mail to send, and the",
    "events below it in the file may then take the rest of its window.",
    "Any other answer writes no D: the event holds its whole window.",
    "A dynamic event that is also receive only (R) never ends early: the mailer",
    "looks for mail to send only when it calls out.",
};

constexpr std::array<std::string_view, 5> kForceCall = {
    "Only n means no here. n writes X: during the event the mailer sends no file",
    "requests of its own, and a file request you have made waits for another",
    "event.",
    "Any other answer (y, or nothing) writes no X: file requests go out with the",
    "mail the mailer sends.",
};

constexpr std::array<std::string_view, 4> kReceiveOnly = {
    "y writes R: the mailer makes no outgoing calls during the event. It answers",
    "calls, and a node that calls gets the mail waiting for it.",
    "Any other answer writes no R: with neither C nor R the mailer calls out with",
    "all its mail.",
};

constexpr std::array<std::string_view, 3> kInboundRequests = {
    "Whether callers may fetch files from you with a file request.",
    "y writes nothing: the mailer answers the file requests of callers.",
    "Any other answer writes N: it refuses them during the event.",
};

constexpr std::array<std::string_view, 3> kHumanCallers = {
    "y writes B: a person who calls during the event is let through to the",
    "bulletin board (BBS). Any other answer writes no B: the event is for mail",
    "only, and a human caller is turned away.",
};

constexpr std::array<std::string_view, 6> kForced = {
    "y writes F: when events above it in the file held every minute of its window,",
    "the mailer starts it late, once that day, as soon as no event above it holds",
    "the minute. With a start and end the same, it makes a daily job such as",
    "maintenance (E1) run even when other events held its minute.",
    "Any other answer writes no F: an event whose every minute is held by events",
    "above it never runs.",
};

constexpr std::array<std::string_view, 6> kLevelCount = {
    "How many errorlevels the event has, E1 first. An errorlevel makes the mailer",
    "end with that exit status at the moment the tag names, so that the batch file",
    "or script that started it can run a program (maintenance, a mail tosser) and",
    "then start the mailer again. 0 writes none: the mailer then never ends for",
    "this event. The mailer reads E1 to E9 only: it skips an event with E10 or",
    "more. From E4 on each level also asks for a file extension.",
};

constexpr std::array<std::string_view, 4> kWrite = {
    "y adds the event line shown above to the end of binkley.evt at once; the",
    "lines already in the file stay as they are. Any other answer writes nothing,",
    "and Up goes back to change an answer. The mailer runs the first event, from",
    "the top of the file, whose days and times hold the minute.",
};

constexpr std::array<std::string_view, 4> kAddAnother = {
    "y starts another event at the days question; Tab at an empty answer brings",
    "the answer the same question got in the event before.",
    "Any other answer ends the run and closes binkley.evt. After an event that",
    "was not written, Up goes back to the write question.",
};

constexpr std::array<TopicText, 18> kTopicTexts = {{
    {HelpTopic::kFolder, kFolder, {}},
    {HelpTopic::kDays, kDays, {}},
    {HelpTopic::kStartTime, kStartTime, {}},
    {HelpTopic::kEndTime, kEndTime, {}},
    {HelpTopic::kCrashMail, kCrashMail, {}},
    {HelpTopic::kIgnoreCmFlag, kIgnoreCmFlag, {}},
    {HelpTopic::kLongDistance, kLongDistanceClassic, kLongDistanceXe},
    {HelpTopic::kWait, kWaitClassic, kWaitXe},
    {HelpTopic::kAttempts, kAttempts, {}},
    {HelpTopic::kDynamic, kDynamic, {}},
    {HelpTopic::kForceCall, kForceCall, {}},
    {HelpTopic::kReceiveOnly, kReceiveOnly, {}},
    {HelpTopic::kInboundRequests, kInboundRequests, {}},
    {HelpTopic::kHumanCallers, kHumanCallers, {}},
    {HelpTopic::kForced, kForced, {}},
    {HelpTopic::kLevelCount, kLevelCount, {}},
    {HelpTopic::kWrite, kWrite, {}},
    {HelpTopic::kAddAnother, kAddAnother, {}},
}};

// What the mailer does with each level, by its tag; E4 ... E9 share one.
constexpr std::array<std::string_view, 3> kStartLevel = {
    "E1: when the event starts, the mailer ends with this exit status, so that",
    "the batch file that started it can run a job (maintenance) and start it",
    "again. The event is then current and does not start again that day.",
};

constexpr std::array<std::string_view, 2> kMailLevel = {
    "E2: the mailer ends with this exit status after a session in which mail or",
    "a mail packet was received, so that the batch file can run the mail tosser.",
};

constexpr std::array<std::string_view, 2> kCompressedMailLevel = {
    "E3: the mailer ends with this exit status after a session in which",
    "compressed mail was received. It counts before E4 ... E9 and E2.",
};

constexpr std::array<std::string_view, 2> kLevelCommon = {
    "The batch file tests the level, runs what belongs to it and starts the mailer",
    "again. 0 means no exit, the same as no level; a level below 0 skips the event.",
};

constexpr std::string_view kClassicLevelRange =
    "A DOS or Unix batch file sees only the low 8 bits: 300 as 44, 256 as 0.";
constexpr std::string_view kXeLevelRange =
    "The later mailer (XE) keeps one byte, 0 to 255: 300 is 44, 256 is 0 (no exit).";

// The highest tag the mailer reads.
constexpr int kLastTag = 9;

std::vector<std::string> Lines(Text text) {
  return {text.begin(), text.end()};
}

std::string TagName(int level) {
  return "E" + std::to_string(level);
}

std::vector<std::string> ExtensionLevelLines(int level) {
  const std::string tag = TagName(level);
  return {
      tag + ": the mailer ends with this exit status after a session in which a",
      "file with the extension of the next question was received (as TIC or PKT).",
      "It counts before E2.",
  };
}

std::vector<std::string> LevelSpecificLines(int level) {
  if (level > kLastTag)
    return {TagName(level) + ": the mailer reads E1 to E9 only; it skips an event with " +
            TagName(level) + "."};
  if (level == 1) return Lines(kStartLevel);
  if (level == 2) return Lines(kMailLevel);
  if (level == 3) return Lines(kCompressedMailLevel);
  return ExtensionLevelLines(level);
}

std::vector<std::string> LevelLines(int level, MailerKind mailer) {
  std::vector<std::string> lines = LevelSpecificLines(level);
  lines.insert(lines.end(), kLevelCommon.begin(), kLevelCommon.end());
  lines.emplace_back(mailer == MailerKind::kXe ? kXeLevelRange : kClassicLevelRange);
  return lines;
}

std::vector<std::string> ExtensionLines(int level) {
  const std::string tag = TagName(level);
  return {
      "The extension of the files whose arrival ends the mailer with " + tag + "'s level,",
      "as in TIC or PKT; it is written in capitals after a comma (" + tag + "=80,TIC).",
      "The mailer keeps exactly 3 characters: a longer one is cut (TICK is TIC), a",
      "shorter one takes in the blank and the start of the next field, and a blank",
      "inside one splits it. Type 3 characters.",
  };
}

}  // namespace

std::vector<std::string> HelpLines(HelpTopic topic, int level, MailerKind mailer) {
  if (topic == HelpTopic::kLevel) return LevelLines(level, mailer);
  if (topic == HelpTopic::kExtension) return ExtensionLines(level);
  for (const TopicText& text : kTopicTexts) {
    if (text.topic != topic) continue;
    if (mailer == MailerKind::kXe && !text.xe.empty()) return Lines(text.xe);
    return Lines(text.classic);
  }
  return {};
}

std::vector<std::string> PlainReading(std::string_view /*line_text*/, MailerKind /*mailer*/) {
  return {};
}

}  // namespace skedwiz
