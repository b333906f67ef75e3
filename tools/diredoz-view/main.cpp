// diredoz-view: opens a design or a synthesis netlist as the command-line host does and shows
// its connectivity grid in a window that follows the design while an edits file is applied.
#include "InputOptions.h"
#include "ViewerSession.h"
#include "ViewerWindow.h"

#include <CLI/CLI.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>

#include <chrono>
#include <exception>
#include <iostream>

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitFailed = 1;

struct Run {
    DiredozView::ViewerOptions options;
    std::size_t apply = 0;   // batches applied before the window shows
    std::string screenshot;  // write the window's picture here and quit
    bool openTime = false;   // print the time to the first paint and quit
    std::string search;      // the search box's text at the start
};

/// Reads the command line, opens the design and runs the window; answers the exit code.
int Main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    Run run;
    DiredozView::ViewerOptions& o = run.options;
    CLI::App cli("Shows a design or a synthesis netlist as a connectivity grid in a window that "
                 "follows the design while the batches of an edits file are applied.",
                 "diredoz-view");
    cli.set_version_flag("--version", "diredoz-view " DIREDOZ_VIEW_VERSION);
    DiredozGrid::AddInputOptions(cli, {o.input, o.top, o.noPrimitives, o.layout, o.hidden});
    cli.add_flag("--drc", o.drc, "add the design-rule column to a default layout");
    cli.add_option("--edits", o.edits,
                   "an edits file (see docs/edits-file.md) whose batches the Next batch action "
                   "applies one at a time");
    cli.add_option("--fold-above", o.foldAbove,
                   "open a default layout with its first row field collapsed when it has more "
                   "left pins than this (default 5000; 0 never)");
    cli.add_option("--apply", run.apply, "apply this many batches of the edits file at the start");
    cli.add_option("--search", run.search, "start with this text in the search box");
    cli.add_option("--screenshot", run.screenshot,
                   "write a picture of the window to this PNG file and quit");
    cli.add_flag("--open-time", run.openTime,
                 "print the milliseconds from the start to the first paint of the window and quit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = cli.exit(error);
        return code == 0 ? 0 : kExitBadInput;
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    try {
        DiredozView::ViewerSession session(o);
        for (std::size_t b = 0; b < run.apply && session.ApplyNextBatch(); ++b) {
        }
        DiredozView::ViewerWindow window(session);
        window.resize(1100, 640);
        if (!run.search.empty()) {
            window.GetSearch()->setText(QString::fromStdString(run.search));
        }
        window.show();
        if (run.openTime || !run.screenshot.empty()) {
            window.repaint();
            QApplication::processEvents();
        }
        if (run.openTime) {
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - start;
            std::cout << "opened in " << static_cast<long>(spent.count()) << " ms\n";
            return 0;
        }
        if (!run.screenshot.empty()) {
            if (!window.grab().save(QString::fromStdString(run.screenshot), "PNG")) {
                std::cerr << "diredoz-view: " << run.screenshot << ": cannot write the picture\n";
                return kExitFailed;
            }
            return 0;
        }
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::cerr << "diredoz-view: " << error.what() << "\n";
        return kExitBadInput;
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& error) {
        // What the run's own handler does not take: a command line that could not be built.
        std::cerr << "diredoz-view: " << error.what() << "\n";
        return kExitBadInput;
    }
}
