#include "questionnaire/help_texts.h"

namespace skedwiz {

std::vector<std::string> HelpLines(HelpTopic /*topic*/, int /*level*/, MailerKind /*mailer*/) {
  return {};
}

std::vector<std::string> PlainReading(std::string_view /*line_text*/, MailerKind /*mailer*/) {
  return {};
}

}  // namespace skedwiz
