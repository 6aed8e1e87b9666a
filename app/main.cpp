#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/GuiHost.h"
#include "app/Windows.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "ui/MessageTranslator.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Gildwerk");
    // The program speaks German; Qt's own dialogs (files, colours, message buttons) should too.
    QTranslator qtTexts;
    if (qtTexts.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The messages Gildwerk words itself, from its catalogue; asked before Qt's own texts.
    gw::TMessageTranslator messages(gw::TMessageTranslator::LoadCatalogue(gw::ExecutableDir()));
    QApplication::installTranslator(&messages);
    gw::GuiHost host;
    gw::Workspace ws(&host);
    gw::TWindows windows = gw::CreateWindows(ws, host, gw::ExecutableDir());
    if (windows.form1->Terminated())
        return windows.form1->ExitCode();
    QObject::connect(windows.form1.get(), &gw::TForm1::Closed, &app, &QCoreApplication::quit);
    gw::ShowWindows(windows);
    const int exitCode = app.exec();
    gw::RememberWindowPlaces(windows, ws);
    return exitCode;
}
