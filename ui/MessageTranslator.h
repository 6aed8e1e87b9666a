#pragma once
// The program's own messages in the interface's language, through Qt's translation mechanism:
// a translator installed on the application that answers from the message catalogue. tr() in
// the windows finds a message template's German form; LocalizeMessage() translates a finished
// message from the core (an error, a debug line) with its variable parts.
#include <QString>
#include <QTranslator>
#include <filesystem>
#include <string_view>

#include "core/MessageCatalogue.h"

namespace gw {

class TMessageTranslator : public QTranslator {
  public:
    explicit TMessageTranslator(TMessageCatalogue catalogue, QObject* parent = nullptr);
    // The catalogue file of the program folder (missing: every message stays English).
    static TMessageCatalogue LoadCatalogue(const std::string& programDir);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return catalogue_.Empty(); }
    const TMessageCatalogue& Catalogue() const { return catalogue_; }

  private:
    TMessageCatalogue catalogue_;
};

// A message the program built (UTF-8) in the language of the interface: the installed
// translators' form, or the text itself when none has one.
QString LocalizeMessage(std::string_view text);

}  // namespace gw
