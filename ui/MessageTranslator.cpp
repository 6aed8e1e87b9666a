#include "ui/MessageTranslator.h"

#include <QCoreApplication>
#include <cstring>
#include <string>
#include <utility>

#include "core/Text.h"

namespace gw {

namespace {
// The translation context of finished messages; tr() texts come with their class's context.
constexpr const char* kFinishedMessage = "gw::FinishedMessage";
}  // namespace

TMessageTranslator::TMessageTranslator(TMessageCatalogue catalogue, QObject* parent)
    : QTranslator(parent), catalogue_(std::move(catalogue)) {}

TMessageCatalogue TMessageTranslator::LoadCatalogue(const std::string& programDir) {
    return TMessageCatalogue::Load(PathFromUtf8(programDir) / kMessageCatalogueFile);
}

QString TMessageTranslator::translate(const char* context, const char* sourceText,
                                      const char* /*disambiguation*/, int /*n*/) const {
    if (!sourceText)
        return {};
    if (context && std::strcmp(context, kFinishedMessage) == 0) {
        const std::string_view message(sourceText);
        const std::string localized = catalogue_.Localize(message);
        // A null result lets the next translator try, and in the end keeps the text as it is.
        return localized == message ? QString() : QString::fromStdString(localized);
    }
    const std::string german = catalogue_.Translate(sourceText);
    return german.empty() ? QString() : QString::fromStdString(german);
}

QString LocalizeMessage(std::string_view text) {
    // Text with a NUL byte cannot pass through Qt's C-string interface; it stays as it is.
    if (text.find('\0') != std::string_view::npos)
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::string source(text);
    return QCoreApplication::translate(kFinishedMessage, source.c_str());
}

}  // namespace gw
