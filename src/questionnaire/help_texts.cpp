/*
 * Supplies the words shown to the operator: the F1 help of each question, and the reading of a
 * composed event line in plain English. HelpLines picks a fixed text by topic, in its XE wording
 * where one exists, or builds the text from the tag number for the level and extension questions.
 * PlainReading passes a line through the mailer's own reader and gives one sentence for a line not
 * taken or refused; otherwise ReadingLines tells the parsed event part by part. The sentences go
 * through AddWrapped, while the help texts are stored already broken into rows. No state is kept
 * between calls, and both entry points return strings of their own.
 */
#include "questionnaire/help_texts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string_view>

namespace skedwiz {
namespace {

using Text = std::span<const std::string_view>;

// The help of each question, in the words of what the mailer does with the
// answer. Where the two readers take the answer alike, one text serves both.
struct TopicText {
  // Selects the row: HelpLines takes the first one whose topic matches, so a second row for the
  // same topic would not be reached.
  HelpTopic topic;
  // A view of one of the arrays above, not a copy. The arrays are constants of static duration, so
  // the spans in the table stay valid for the whole run.
  Text classic;
  Text xe;  // empty: the classic text
};

// The help texts are printed row by row as they stand; AddWrapped does not touch them, so a
// changed text must be broken by hand to the width of the screen. The array size counts the rows:
// one string too many does not compile, one too few leaves an empty row at the end.
constexpr std::array<std::string_view, 6> kFolder = {
    "The folder of the mailer's event file, binkley.evt, as in C:\\BT\\ or /bbs/bt/;",
    "an empty answer is the current folder. Name the folder that the mailer reads",
    "its binkley.evt from: a name that is no folder there is joined to binkley.evt",
    "as typed (/bbs/bz gives /bbs/bzbinkley.evt, which the mailer never reads).",
    "Each event you confirm is added as one line at the end of that file; the lines",
    "already in it are never changed, and a missing file is made.",
};

constexpr std::array<std::string_view, 6> kDays = {
    "The days the event holds: All (every day), Week (Monday to Friday), WkEnd",
    "(Saturday and Sunday), or Sun Mon Tue Wed Thu Fri Sat. Join several with |",
    "and no blank, as in Tue|Thu or Sat|Sun; the letter case does not matter.",
    "A comma, a blank or a longer name (Sunday, Weekend) makes the mailer skip the",
    "event. The mailer runs the first event, from the top of the file, whose days",
    "and times hold the minute: so an event for every day and hour goes last.",
};

constexpr std::array<std::string_view, 6> kStartTime = {
    "The time the event starts, as H:MM on the 24-hour clock, from 0:00 to 24:00.",
    "Write 14:00 for 2:00 PM: the mailer takes an AM or PM for a field of its own.",
    "Minutes of 60 or more roll over into the hours (22:60 is 23:00), and an event",
    "that starts at 24:00 never runs.",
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

constexpr std::array<std::string_view, 4> kIgnoreCmFlag = {
    "y writes M: the mailer also calls nodes that the nodelist does not mark #CM",
    "(taking mail at any hour). Without M such nodes are not called during the",
    "event, and mail for them waits for their mail hour.",
    "Any other answer writes no M.",
};

constexpr std::array<std::string_view, 4> kLongDistanceClassic = {
    "y writes L>0: during the event the mailer calls only nodes whose cost in the",
    "nodelist is at least 1 (long distance), and no node of cost 0.",
    "Any other answer writes L=0: it calls only nodes of cost 0 (local calls).",
    "Either way one kind of node is not called during this event.",
};

// The XE counterpart of kLongDistanceClassic. The two differ because the flags written differ, so
// a change to what the question writes for one mailer belongs in that mailer's text.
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

// Differs from kWaitClassic in the highest wait accepted, 655 seconds instead of 1800; the rest of
// the advice is the same and has to be kept alike in both.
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
    "looks at D only after its outgoing mail, a step that R skips.",
};

// The sense is reversed here: n writes the letter, and an empty answer counts as yes. In
// kInboundRequests an empty answer does the opposite and writes N.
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
    "the minute. With a start and end the same, a daily job such as maintenance",
    "(E1) then runs later that day when events above held its minute.",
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

// The level and extension topics have no row, because their texts depend on the tag number and
// HelpLines builds them before it looks here. An empty third member means that XE gets the classic
// text too. The size must grow with each row added.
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
    "E1: when the event starts, the mailer ends with this exit status, for a job",
    "such as maintenance. The event is then current and does not start again",
    "that day.",
};

constexpr std::array<std::string_view, 2> kMailLevel = {
    "E2: the mailer ends with this exit status after a session in which mail or",
    "a mail packet was received, so that the batch file can run the mail tosser.",
};

constexpr std::array<std::string_view, 2> kCompressedMailLevel = {
    "E3: the mailer ends with this exit status after a session in which",
    "compressed mail was received. It is looked at before E4 ... E9 and E2.",
};

constexpr std::array<std::string_view, 2> kLevelCommon = {
    "The batch file tests the level, runs what belongs to it and starts the mailer",
    "again. 0 means no exit, the same as no level; below 0 the event is skipped.",
};

// The examples are remainders of a division by 256: 300 - 256 = 44, and 256 leaves 0. LevelInWords
// and LevelShown work out the same remainder for a real level.
constexpr std::string_view kClassicLevelRange =
    "DOS and Unix batch files see only the low 8 bits (300 as 44, 256 as 0).";
constexpr std::string_view kXeLevelRange =
    "The later mailer (XE) keeps one byte, 0 to 255: 300 is 44, 256 is 0 (no exit).";

// The highest tag the mailer reads.
constexpr int kLastTag = 9;

// Copies the views into strings, so that the fixed texts and the ones built from a tag number are
// returned as the same type.
std::vector<std::string> Lines(Text text) {
  return {text.begin(), text.end()};
}

std::string TagName(int level) {
  return "E" + std::to_string(level);
}

// Serves each tag without a text of its own, which in practice means E4 to E9: level 5 begins "E5:
// the mailer ends with ...".
std::vector<std::string> ExtensionLevelLines(int level) {
  const std::string tag = TagName(level);
  return {
      tag + ": the mailer ends with this exit status after a session in which a",
      "file with the extension of the next question was received (as TIC or PKT).",
      "It is looked at before E2.",
  };
}

// The upper limit is tested first, since otherwise E10 would fall through to the extension text
// and be told as a working level. AskQuestion caps the tag at 9 before it asks for help, so the
// refusal is for callers that pass the number as it is.
std::vector<std::string> LevelSpecificLines(int level) {
  if (level > kLastTag)
    return {TagName(level) + ": the mailer reads E1 to E9 only; it skips an event with " +
            TagName(level) + "."};
  if (level == 1) return Lines(kStartLevel);
  if (level == 2) return Lines(kMailLevel);
  if (level == 3) return Lines(kCompressedMailLevel);
  return ExtensionLevelLines(level);
}

// Three parts in a fixed order: what this tag does, what holds for each level, and last the range,
// the one part that depends on the mailer.
std::vector<std::string> LevelLines(int level, MailerKind mailer) {
  std::vector<std::string> lines = LevelSpecificLines(level);
  lines.insert(lines.end(), kLevelCommon.begin(), kLevelCommon.end());
  lines.emplace_back(mailer == MailerKind::kXe ? kXeLevelRange : kClassicLevelRange);
  return lines;
}

// The tag is put into the example as well, so that help for the fifth tag shows E5=80,TIC. The
// text is the same for both mailers.
std::vector<std::string> ExtensionLines(int level) {
  const std::string tag = TagName(level);
  return {
      "The extension of the files whose arrival ends the mailer with " + tag + "'s level,",
      "as in TIC or PKT; it is written in capitals after a comma (" + tag + "=80,TIC).",
      "The mailer keeps exactly 3 characters: a longer one is cut (TICK is TIC), a",
      "shorter one takes in the blank and the start of the next field (unless it",
      "ends the line), and a blank inside one splits it. Type 3 characters.",
  };
}

// The line in plain words: sentences wrapped to the screen's width, each one
// that runs on indented under its first line.

constexpr std::size_t kWidth = 80;
// Besides being the indent, this value marks a continued row that holds no word yet; AddWrapped
// compares against it, so it must differ from any text a row could hold.
constexpr std::string_view kRunOn = "  ";

// Fills rows greedily, word by word, and appends them to what is already in the list, so one list
// can collect sentence after sentence. Each call starts a new row. Lengths are counted in bytes,
// and a word is never split, so one longer than the width stands out over it.
void AddWrapped(std::vector<std::string>& lines, std::string_view sentence) {
  std::string line;
  std::size_t pos = 0;
  while (pos < sentence.size()) {
    // The last word has no blank after it: find then gives npos, and min turns that into the end
    // of the sentence. Setting pos one past it ends the loop.
    const std::size_t blank = std::min(sentence.find(' ', pos), sentence.size());
    const std::string_view word = sentence.substr(pos, blank - pos);
    pos = blank + 1;
    // The 1 is the blank that would join the word to the row. A row of 77 characters takes a word
    // of 2 (77 + 1 + 2 = 80), but a word of 3 opens the next row.
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      lines.push_back(line);
      line = kRunOn;
    } else if (!line.empty() && line != kRunOn) {
      // No blank is added right after the indent, or a continued row would begin with three blanks
      // instead of two.
      line += ' ';
    }
    line += word;
  }
  // The row still being filled when the words run out is stored here; an empty sentence adds no
  // row at all.
  if (!line.empty() && line != kRunOn) lines.push_back(line);
}

// The index is the bit number in a DaySet, Sunday being 0, so the order here must stay that of the
// set's bits.
constexpr std::array<std::string_view, kDaysPerWeek> kDayWords = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};

bool Holds(DaySet days, int day) {
  return (days >> day) & 1;
}

// Joins items as in a sentence: "a", "a and b", "a, b and c". An empty list gives an empty string.
std::string ListedInWords(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The week is told from Monday, so that Saturday and Sunday read together;
// three days or more that run on over a Sunday into Monday are told as one
// run, from the first of them.
int FirstToTell(DaySet days) {
  constexpr int kMonday = 1;
  constexpr int kSunday = 0;
  // Without both days no run crosses from Sunday into Monday, so a walk from Monday cuts nothing
  // in two.
  if (!Holds(days, kMonday) || !Holds(days, kSunday)) return kMonday;
  // The two loops look for the first free day after Monday and the last free day before Sunday.
  // They stop only because some day is free: a full week would keep them going for good, which is
  // why DaysInWords deals with kAllDays before it calls this.
  int after = kMonday;
  while (Holds(days, after)) after = (after + 1) % kDaysPerWeek;
  int before = kSunday;
  while (Holds(days, before)) before = (before + kDaysPerWeek - 1) % kDaysPerWeek;
  // Counts the days strictly between the two free ones. For Sat, Sun and Mon, after is 2 and
  // before is 5: (2 - 5 + 6) % 7 = 3. With one free day both are equal and the result is 6.
  const int run = (after - before + kDaysPerWeek - 1) % kDaysPerWeek;
  // The day given back for a long run is the free day behind it, so the walk in DaysInWords meets
  // the run whole at its end: Sat, Sun, Mon reads "Saturday to Monday". Sunday and Monday alone
  // make a run of 2 and read "Monday and Sunday".
  return run >= 3 ? after : kMonday;
}

// The remainder lets callers pass a first day plus an offset that runs past Saturday: 8 is Monday.
std::string DayWord(int day) {
  return std::string(kDayWords[static_cast<std::size_t>(day % kDaysPerWeek)]);
}

// "Every day", "Monday to Friday", "Tuesday and Thursday"; a run of three
// days or more is told by its ends.
std::string DaysInWords(DaySet days) {
  // Has to stay ahead of FirstToTell, whose searches do not end when no day is free.
  if (days == kAllDays) return "Every day";
  const int first = FirstToTell(days);
  std::vector<std::string> runs;
  for (int i = 0; i < kDaysPerWeek; ++i) {
    if (!Holds(days, (first + i) % kDaysPerWeek)) continue;
    // Here i and last are offsets from the first day told, not day numbers. The bound keeps a run
    // from going round into days already told.
    int last = i;
    while (last + 1 < kDaysPerWeek && Holds(days, (first + last + 1) % kDaysPerWeek)) ++last;
    // A distance of 2 means three days. Mon, Tue, Wed and Sat give "Monday to Wednesday and
    // Saturday", while two neighbouring days are named one by one.
    if (last - i >= 2) {
      runs.push_back(DayWord(first + i) + " to " + DayWord(first + last));
    } else {
      for (int j = i; j <= last; ++j) runs.push_back(DayWord(first + j));
    }
    // Moves on to the last day of the run; the loop's own step then goes past it, so no day is
    // told twice.
    i = last;
  }
  return ListedInWords(runs);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits at blanks and tabs, taking several in a row as one gap, so no word in the result is
// empty. The words are views into the text given, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (IsBlank(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

bool StartsWithDigit(std::string_view word) {
  return !word.empty() && word.front() >= '0' && word.front() <= '9';
}

// Whether the line of an accepted event holds an end time: after the keyword,
// an event name (XE), the days and the start, a field that starts with a digit.
bool HasEndTime(std::string_view line_text) {
  // The text is searched again because TimesInWords must tell an end that was typed from the hour
  // the mailer fills in, and the length of the event is the same in both cases when an hour was
  // typed.
  const std::vector<std::string_view> words = Words(line_text);
  std::size_t i = 1;
  // A quoted name may hold blanks and so span several words. In a line whose second field is
  // "Night run", the name takes words 1 and 2; the loop stops at the closing quote and i becomes
  // 3. A word of one character does not count as the close, since it may be the opening quote
  // itself.
  if (i < words.size() && words[i].front() == '"') {
    while (i < words.size() && (words[i].size() < 2 || words[i].back() != '"')) ++i;
    ++i;
  }
  // Passes over the days and the start. Without a name that leads to word 3: in All 2:00 5:00
  // after the keyword it is 5:00, in All 2:00 C it is C, which is no time. The bound covers a line
  // that ends at its start time.
  i += 2;
  return i < words.size() && StartsWithDigit(words[i]);
}

std::string TimesInWords(const MailerEvent& event, bool has_end) {
  const std::string start = ClockText(event.start);
  // The cases go from the special to the plain, and the order matters: a start at 24:00 never
  // comes whatever its length, so it is told before the length is looked at.
  if (event.start >= kMinutesPerDay)
    return "at 24:00, a minute that never comes: the mailer never runs this event";
  if (event.length == 0) return "at " + start + ", for that one minute (start and end the same)";
  // The end in minutes from midnight, which may lie beyond the day when the hour was filled in:
  // 23:30 is 1410, and 1410 + 60 = 1470 is past 1440. Such an event is told as lasting up to
  // midnight. From 23:00 the sum is exactly 1440, and the plain one-hour wording serves.
  const int end = event.start + event.length;
  if (!has_end && end > kMinutesPerDay)
    return "from " + start + ": with no end time up to midnight, where every event stops";
  if (!has_end) return "from " + start + " to " + ClockText(end) + ": with no end time, one hour";
  // Reached only with a typed end, so a whole day is named as such only when the line says so.
  if (event.start == 0 && end == kMinutesPerDay) return "the whole day, from 0:00 to 24:00";
  return "from " + start + " to " + ClockText(end);
}

// A date narrows the days and does not replace them, so both are told, followed by the times.
std::string WhenInWords(const MailerEvent& event, bool has_end) {
  std::string text = DaysInWords(event.days);
  if (event.dated)
    text +=
        ", only on day " + std::to_string(event.day) + " of month " + std::to_string(event.month);
  return text + ", " + TimesInWords(event, has_end) + ".";
}

// An exact match, so the letter case counts: the flags are looked up here as capitals.
bool HasFlag(const MailerEvent& event, char flag) {
  return event.flags.find(flag) != std::string::npos;
}

// The classic reader's L: <, = or > and a number compare the node's cost;
// without a number, or with any other second character, it calls cost 0 only.
std::string ClassicCostInWords(std::string_view field) {
  // Character 0 is the flag letter itself, 1 the relation, and the number starts at 2. A field of
  // one character gets a null relation, which fails the test below and is told as cost 0.
  const char relation = field.size() > 1 ? field[1] : '\0';
  const bool digit = field.size() > 2 && StartsWithDigit(field.substr(2));
  if (!digit || (relation != '<' && relation != '=' && relation != '>'))
    return "nodes of cost 0 (local)";
  long long n = 0;
  // Reads digits up to the first other character. The cap of 1000000 at each step keeps a long row
  // of digits from overflowing; a larger number is told as if it were the cap.
  for (std::size_t i = 2; i < field.size() && StartsWithDigit(field.substr(i)); ++i)
    n = std::min(n * 10 + (field[i] - '0'), 1000000LL);
  // Costs are told as whole numbers, so above n becomes n + 1 or more: L>9 reads "nodes of cost 10
  // or more".
  if (relation == '>') {
    if (n == 0) return "nodes of cost 1 or more (long distance)";
    return "nodes of cost " + std::to_string(n + 1) + " or more";
  }
  // L<0 leaves no node and L<1 only cost 0; both get words of their own, since "below 0" or "below
  // 1" would hide that.
  if (relation == '<') {
    if (n == 0) return "no node at all (cost below 0)";
    if (n == 1) return "nodes of cost 0 (local)";
    return "nodes of cost below " + std::to_string(n);
  }
  // In the classic reading = is an upper limit, not an equality: L=5 reads "nodes of cost 5 or
  // less". XeCostInWords tells the same sign as an exact cost.
  if (n == 0) return "nodes of cost 0 (local)";
  return "nodes of cost " + std::to_string(n) + " or less";
}

std::string XeCostInWords(const CostLimit& limit) {
  // These two limits are the ones the long distance question writes for XE, so they get the same
  // short words as their classic forms.
  if (limit.cost == 'I' && limit.relation == '>' && limit.value == 0)
    return "nodes of cost 1 or more (long distance)";
  if (limit.cost == 'I' && limit.relation == '=' && limit.value == 0)
    return "nodes of cost 0 (local)";
  // The wording for the nodelist cost is the starting value, and C and T replace it. A limit of T,
  // > and 25 reads "nodes whose cost for the whole session is above 25".
  std::string cost = "nodes whose cost in the nodelist";
  if (limit.cost == 'C') cost = "nodes whose cost for a minute's call";
  if (limit.cost == 'T') cost = "nodes whose cost for the whole session";
  const std::string value = std::to_string(limit.value);
  if (limit.relation == '>') return cost + " is above " + value;
  if (limit.relation == '<') return cost + " is below " + value;
  return cost + " is " + value;
}

// Each mailer's limit stands in a field of its own, parsed for XE and as text for the classic one,
// so the kind must be the one the line was read with.
std::string CostInWords(const MailerEvent& event, MailerKind mailer) {
  if (!event.has_cost_limit) return "nodes of any cost";
  if (mailer == MailerKind::kXe) return XeCostInWords(event.xe_cost_limit);
  return ClassicCostInWords(event.cost_limit);
}

// A receive-only event returns at once, because crash mail, cost, wait and retry counts mean
// nothing without outgoing calls. For the rest one sentence is put together from parts; the commas
// around the #CM words belong to those parts and must be kept when one is changed.
std::string CallsInWords(const MailerEvent& event, MailerKind mailer) {
  if (HasFlag(event, 'R'))
    return "Calls: none. It answers calls, and a node that calls gets the mail waiting "
           "for it.";
  std::string text =
      HasFlag(event, 'C') ? "Calls out with crash mail only" : "Calls out with all its mail";
  text += ", to " + CostInWords(event, mailer);
  text += HasFlag(event, 'M') ? ", #CM or not," : " that are marked #CM,";
  text += " about every " + std::to_string(event.wait) + " seconds";
  text += "; it gives a node up after " + std::to_string(event.connects) + " failed connects or " +
          std::to_string(event.attempts) + " calls with no answer.";
  return text;
}

// X and N both take something away, so the sentence tells the permission when the letter is
// missing. They are independent: all four combinations can come out.
std::string RequestsInWords(const MailerEvent& event) {
  std::string text = "File requests: ";
  text += HasFlag(event, 'X') ? "it sends none of its own" : "it sends its own";
  text +=
      HasFlag(event, 'N') ? ", and refuses those of callers." : ", and answers those of callers.";
  return text;
}

std::string CallersInWords(const MailerEvent& event) {
  if (HasFlag(event, 'B')) return "Human callers: let through to the bulletin board.";
  return "Human callers: turned away; the event is for mail only.";
}

// The flags this reading tells nothing more of.
std::string OtherFlags(const MailerEvent& event, MailerKind mailer) {
  // Must list exactly the letters that the other sentences speak of. H, P and Y are told by
  // AddXeFlags, which runs for XE only, so for the classic mailer they turn up here. A letter
  // given a sentence of its own has to be added, or it is told twice.
  const std::string_view told = mailer == MailerKind::kXe ? "BCDFMNRXHPY" : "BCDFMNRX";
  std::string others;
  for (const char flag : event.flags)
    if (told.find(flag) == std::string_view::npos && others.find(flag) == std::string::npos)
      others += (others.empty() ? "" : " ") + Visible(std::string(1, flag));
  return others;
}

void AddRunning(std::vector<std::string>& lines, const MailerEvent& event) {
  // R decides between the two dynamic sentences, so at most one is added. Forced does not depend
  // on either and may follow.
  const bool receive_only = HasFlag(event, 'R');
  if (IsDynamic(event) && receive_only)
    AddWrapped(lines, "Dynamic, but receive only: it never ends early.");
  if (IsDynamic(event) && !receive_only)
    AddWrapped(lines, "Dynamic: it ends when no mail is left to send; events below take the rest.");
  if (IsForced(event))
    AddWrapped(lines, "Forced: started late, once that day, if events above it held its window.");
}

// Called for XE only. Each test stands alone, so several of these sentences may follow one
// another, with the queue size last.
void AddXeFlags(std::vector<std::string>& lines, const MailerEvent& event) {
  if (HasFlag(event, 'H'))
    AddWrapped(lines,
               "High-priority crash mail: it dials whatever the cost limits and failed-call "
               "counts say.");
  if (HasFlag(event, 'P')) AddWrapped(lines, "On its calls it delivers mail but takes none.");
  if (HasFlag(event, 'Y')) AddWrapped(lines, "It makes no sounds during the event.");
  if (event.has_queue_size)
    AddWrapped(lines, "It calls only when at least " + std::to_string(event.queue_size) +
                          " of mail is queued.");
}

// Only capitals and digits pass; an empty extension or one in small letters does not. ReceivedFile
// puts a plain one after a dot as it is and leaves the others to Shown.
bool IsPlainExtension(std::string_view extension) {
  if (extension.empty()) return false;
  for (const char c : extension)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string ReceivedFile(std::string_view extension) {
  if (IsPlainExtension(extension)) return "a ." + std::string(extension) + " file";
  return "a file with the extension " + Shown(extension, kMaxMisreadLength);
}

// The number decides the moment, and each one other than 1 to 3 is told as an extension level. A
// level of 0 does not come here, since LevelInWords has already told it as no exit.
std::string LevelEffect(const Errorlevel& tag) {
  const std::string status = "it exits with " + std::to_string(tag.level);
  if (tag.number == 1) return "when the event starts, " + status + " (once that day)";
  if (tag.number == 2) return "after a session that received mail, " + status;
  if (tag.number == 3) return "after a session that received compressed mail, " + status;
  return "after a session that received " + ReceivedFile(tag.extension) + ", " + status;
}

// For the classic mailer E4=300,TIC reads: "E4=300,TIC: after a session that received a .TIC file,
// it exits with 300; a DOS or Unix batch file sees 44."
std::string LevelInWords(const Errorlevel& tag, MailerKind mailer) {
  std::string text = "E" + std::to_string(tag.number) + "=" + std::to_string(tag.level);
  if (!tag.extension.empty()) text += "," + Visible(tag.extension);
  if (tag.level == 0) return text + ": no exit.";
  text += ": " + LevelEffect(tag);
  constexpr long long kLowBits = 256;
  // Below 256 the batch file sees the number as it is, so nothing is added. At 256 it sees 0. For
  // XE the level is told without this remark.
  if (mailer == MailerKind::kClassic && tag.level >= kLowBits)
    text += "; a DOS or Unix batch file sees " + std::to_string(tag.level % kLowBits);
  return text + ".";
}

// After a session more than one level may apply: the mailer takes them in
// its own order.
bool SeveralAfterSession(const MailerEvent& event) {
  // E1 is left out because it belongs to the start of the event, and a level of 0 because it makes
  // no exit. The order of looking matters only from the second remaining level on.
  int count = 0;
  for (const Errorlevel& tag : event.errorlevels)
    if (tag.number > 1 && tag.level != 0) ++count;
  return count > 1;
}

void AddFaxLevel(std::vector<std::string>& lines, const MailerEvent& event) {
  if (!event.has_fax_level) return;
  AddWrapped(lines, "EF=" + std::to_string(event.fax_level) +
                        ": after a fax is received, it exits with " +
                        std::to_string(event.fax_level) + ".");
}

void AddLevels(std::vector<std::string>& lines, const MailerEvent& event, MailerKind mailer) {
  // A fax level is an exit too, so "No errorlevel" needs both to be missing.
  if (event.errorlevels.empty() && !event.has_fax_level)
    AddWrapped(lines, "No errorlevel: the mailer does not exit for this event.");
  for (const Errorlevel& tag : event.errorlevels) AddWrapped(lines, LevelInWords(tag, mailer));
  AddFaxLevel(lines, event);
  if (SeveralAfterSession(event))
    AddWrapped(lines, "After a session E3 is looked at first, then E4 ... E9, then E2.");
}

// A level as the batch file sees it.
std::string LevelShown(const Errorlevel& tag, MailerKind mailer) {
  // The short form of the remark in LevelInWords, in brackets because the cause of the exit
  // follows it in the same sentence.
  constexpr long long kLowBits = 256;
  std::string text = std::to_string(tag.level);
  if (mailer == MailerKind::kClassic && tag.level >= kLowBits)
    text += " (a DOS or Unix batch file sees " + std::to_string(tag.level % kLowBits) + ")";
  return text;
}

// What a session level answers to, after "it exits with N".
std::string SessionCause(const Errorlevel& tag) {
  // Expects a session level: E1 would be told as an extension. TurnInWords asks for tags 2, 3 and
  // from 4 up only, so E1 does not get here.
  if (tag.number == 2) return "if mail was received";
  if (tag.number == 3) return "if compressed mail was received";
  return "for " + ReceivedFile(tag.extension);
}

// The levels of one turn of the mailer's look after a session: E3, the
// extensions, E2. "4 for a .TIC file or 5 for a .PKT file".
std::string TurnInWords(const MailerEvent& event, int turn, MailerKind mailer) {
  std::vector<std::string> items;
  for (const Errorlevel& tag : event.errorlevels) {
    // Turn 4 stands for each tag from 4 up, since the mailer takes the extension levels together;
    // turns 2 and 3 match their own tag alone.
    const bool in_turn = turn == 4 ? tag.number >= 4 : tag.number == turn;
    if (in_turn && tag.level != 0)
      items.push_back(LevelShown(tag, mailer) + " " + SessionCause(tag));
  }
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

// The levels after a session, in the order the mailer looks at them, as one
// sentence.
std::string SessionLevelsInWords(const MailerEvent& event, MailerKind mailer) {
  std::string text;
  // The order in which the mailer looks, not that of the numbers, and it must agree with the
  // sentence at the end of AddLevels. With all three turns: "After a session it exits with 30 if
  // compressed mail was received, else with 4 for a .TIC file, else with 20 if mail was received."
  for (const int turn : {3, 4, 2}) {
    const std::string items = TurnInWords(event, turn, mailer);
    // A turn without a level is passed over, so the opening words go to the first turn that has
    // one.
    if (items.empty()) continue;
    text += (text.empty() ? "After a session it exits with " : ", else with ") + items;
  }
  return text.empty() ? text : text + ".";
}

// The levels told together, for a reading that would not fit the prompt
// window with a line for each.
void AddLevelsTogether(std::vector<std::string>& lines, const MailerEvent& event,
                       MailerKind mailer) {
  std::string no_exit;
  for (const Errorlevel& tag : event.errorlevels) {
    // Levels of 0 are gathered into one sentence, such as "E2=0 E5=0: no exit.", and E1 keeps its
    // own line. The remaining tags are left to SessionLevelsInWords, which skips those two kinds
    // itself, so nothing is told twice.
    if (tag.level == 0) {
      no_exit += (no_exit.empty() ? "" : " ") + TagName(tag.number) + "=0";
    } else if (tag.number == 1) {
      AddWrapped(lines, LevelInWords(tag, mailer));
    }
  }
  const std::string session = SessionLevelsInWords(event, mailer);
  if (!session.empty()) AddWrapped(lines, session);
  if (!no_exit.empty()) AddWrapped(lines, no_exit + ": no exit.");
  AddFaxLevel(lines, event);
}

// The rows are a wish, not a hard limit: when they do not suffice, the levels are told in the
// shorter form, but nothing is cut off if that is too long as well.
std::vector<std::string> ReadingLines(const MailerEvent& event, bool has_end, MailerKind mailer,
                                      std::size_t rows) {
  std::vector<std::string> lines;
  if (!event.name.empty()) AddWrapped(lines, "The event " + Shown(event.name, 40) + ".");
  AddWrapped(lines, WhenInWords(event, has_end));
  // A cost table makes no calls and has no exits, so after its name and time the reading ends
  // here.
  if (event.cost_event) {
    AddWrapped(lines, "A table of call costs (!=): the mailer never runs it as an event.");
    return lines;
  }
  AddWrapped(lines, CallsInWords(event, mailer));
  if (mailer == MailerKind::kXe) AddXeFlags(lines, event);
  AddRunning(lines, event);
  AddWrapped(lines, RequestsInWords(event));
  AddWrapped(lines, CallersInWords(event));
  const std::string others = OtherFlags(event, mailer);
  if (!others.empty()) AddWrapped(lines, "Also the flags " + others + ", not told of here.");
  if (event.has_packer_text) AddWrapped(lines, "It adds text to the packer's command.");
  // Kept apart from the other lines until their number is known, so that they can be thrown away
  // and told again.
  std::vector<std::string> levels;
  AddLevels(levels, event, mailer);
  // With 9 lines before them and 10 for the levels, 19 rows do not fit in 16, and
  // AddLevelsTogether takes over.
  if (lines.size() + levels.size() > rows) {
    levels.clear();
    AddLevelsTogether(levels, event, mailer);
  }
  lines.insert(lines.end(), levels.begin(), levels.end());
  return lines;
}

}  // namespace

// The level is used only for the level and extension topics; the other topics ignore it, and
// AskTextWithHelp passes 0.
std::vector<std::string> HelpLines(HelpTopic topic, int level, MailerKind mailer) {
  if (topic == HelpTopic::kLevel) return LevelLines(level, mailer);
  if (topic == HelpTopic::kExtension) return ExtensionLines(level);
  for (const TopicText& text : kTopicTexts) {
    if (text.topic != topic) continue;
    if (mailer == MailerKind::kXe && !text.xe.empty()) return Lines(text.xe);
    return Lines(text.classic);
  }
  // A topic without a row gives no lines, so the caller prints nothing and simply asks again.
  return {};
}

std::vector<std::string> PlainReading(std::string_view line_text, MailerKind mailer) {
  // With the largest possible number of rows the levels always fit, so this form gives each one
  // its own line.
  return PlainReading(line_text, mailer, std::numeric_limits<std::size_t>::max());
}

std::vector<std::string> PlainReading(std::string_view line_text, MailerKind mailer,
                                      std::size_t rows) {
  // Only the first line of the text is told, and HasEndTime later splits the whole text, so
  // callers should pass a single line. The emptiness test must come before front(), which needs at
  // least one element.
  const std::vector<EventFileLine> lines = ReadEventFileText(line_text, mailer);
  if (lines.empty() || !lines.front().reading.is_event)
    return {"The mailer does not take this line for an event line."};
  const LineReading& reading = lines.front().reading;
  // Tested before the event is used: HasEndTime counts fields on the assumption that the mailer
  // accepted them.
  if (reading.skipped) return {"The mailer refuses this line: it never runs this event."};
  return ReadingLines(reading.event, HasEndTime(line_text), mailer, rows);
}

}  // namespace skedwiz
