// The web window offscreen against our web server: WebDocs with the pass-phrase exchange, the
// service's questions and HTML page, downloads by address, and the main window's use of both;
// pages for the browser in a private folder whatever was planted in the shared one, and one
// transfer at a time.

#include "CommandLine.h"
#include "Main.h"
#include "PGRegistry.h"
#include "Paths.h"
#include "Prompt.h"
#include "WebFrm.h"
#include "WebServers.h"

#include "QtTestEnvironment.h"
#include "SharedFolder.h"
#include "TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pg {
namespace {

namespace fs = std::filesystem;

fs::path ProcessDir() {
    static const fs::path dir = test::ProcessFolder("pg-web-window");
    return dir;
}

fs::path SharedDir() {
    return ProcessDir() / "shared";
}

// The shared folder is the temporary folder, and no runtime or cache folder of the user's own
// can be had: the window's work folders are made right among what others planted.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TQtTestEnvironment(ProcessDir(), {"shared"}, [] {
        ::chmod(SharedDir().c_str(), 01777);
        ::setenv("TMPDIR", SharedDir().c_str(), 1);
        ::setenv("TEMP", SharedDir().c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        test::WriteWholeFile(ProcessDir() / "plain", "");
        ::setenv("XDG_CACHE_HOME", (ProcessDir() / "plain" / "cache").c_str(), 1);
    }));

// Runs the script once the modal web window is up.
void WhenModal(std::function<void(TfrmWeb&)> script) {
    QTimer::singleShot(0, [script] { script(*qobject_cast<TfrmWeb*>(QApplication::activeModalWidget())); });
}

void Submit(TfrmWeb& web, const char* code, const char* passPhrase) {
    web.edWebDocCode->setText(code);
    web.edPassPhrase->setText(passPhrase);
    web.btnSubmit->click();
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(test::ReadWholeFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(WebWindow, WebDocsAndDownloadsByAddress) {
    const std::string package = test::ReadWholeFile(PAGELLAN_SOURCE_DIR "/samples/demo.qdx");
    test::TWebServer server(nullptr, PAGELLAN_SOURCE_DIR "/samples/demo.qdx");
    const std::string service = server.URL("/webdocs");
    TRecordingPrompter prompter;

    // The pass-phrase exchange: asked for, refused once (the user tries again), then accepted.
    TfrmWeb web;
    THLWMemorystream received;
    WhenModal([&](TfrmWeb& w) {
        EXPECT_EQ(w.windowTitle(), "WebDocs");
        EXPECT_EQ(w.height(), 78);
        // The label shows its whole text, colon included.
        EXPECT_GE(w.lblCode->width(), w.lblCode->sizeHint().width());
        EXPECT_LE(w.lblCode->geometry().right(), w.edWebDocCode->x());
        w.edWebDocCode->setText("   ");
        EXPECT_FALSE(w.btnSubmit->isEnabled());
        Submit(w, "PASS", "");
        EXPECT_TRUE(w.pnlPassword->isVisibleTo(&w));
        EXPECT_EQ(w.height(), 214);
        EXPECT_EQ(w.lblPassPhrase->text(), "Date of birth:");
        EXPECT_FALSE(w.edWebDocCode->isEnabled());
        EXPECT_TRUE(prompter.Entries().empty());
        prompter.QueueAnswer(PromptAnswer::Yes);
        Submit(w, "PASS", "wrong");
        EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Authentication failure. Try again?"});
        Submit(w, "PASS", "open sesame");
    });
    ASSERT_TRUE(web.RetrieveWebDocs(service, received));
    EXPECT_EQ(received.View(), package);
    EXPECT_EQ(received.Position(), 0u);
    // The package is larger than 750 bytes: the meter appeared and the window grew once.
    EXPECT_EQ(web.height(), 214 + 25);

    // Downloads by address. Credentials written into an address never reach the screen.
    prompter.Clear();
    TfrmWeb download;
    ASSERT_TRUE(download.DownloadQuodex(server.URL("/demo.qdx"), received));
    EXPECT_EQ(download.windowTitle(), "Downloading Quodex from URL");
    EXPECT_EQ(download.lblStatus->text().toStdString(), "Downloading : " + server.URL("/demo.qdx"));
    EXPECT_EQ(received.View(), package);
    TfrmWeb missing;
    const std::string secret = "http://loan:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/missing";
    EXPECT_FALSE(missing.DownloadQuodex(secret, received));
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Returned http error code 404\n" + server.URL("/missing")});
    EXPECT_EQ(missing.lblStatus->text().toStdString(), "Downloading : " + server.URL("/missing"));

    // The main window: an address argument at start-up, and the WebDocs command.
    SetCommandLine({server.URL("/demo.qdx")});
    TfrmMain main;
    ASSERT_TRUE(main.Loaded);
    EXPECT_EQ(main.CurrentFile, "RemoteQuodex.qdx");
    PGRegistry::SetWebDocsWithPwd(service);
    // A modified package is not replaced without asking: Cancel keeps it, No lets it go.
    main.SelectNodes({main.Tree().Root()->Children[0].get()});
    main.ProcessSelectedNodes(TProcessKind::Delete);
    prompter.Clear();
    prompter.QueueAnswer(PromptAnswer::Cancel);
    WhenModal([](TfrmWeb& w) { Submit(w, "PKG", ""); });
    main.actGetWebDocs->trigger();
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(main.CurrentFile, "RemoteQuodex.qdx");
    EXPECT_TRUE(main.DocSet()->Modified);
    prompter.QueueAnswer(PromptAnswer::No);
    WhenModal([](TfrmWeb& w) { Submit(w, "PKG", ""); });
    main.actGetWebDocs->trigger();
    EXPECT_TRUE(main.Loaded);
    EXPECT_EQ(main.CurrentFile, "RemoteRequest.QDX");
    EXPECT_FALSE(main.mnuFileSave->isEnabled());
}

// What the service or the update server sends for the browser ("WebDocs.htm", "HLWWeb.htm")
// goes into a private folder of the window's task, never through what another user planted
// under those names in the shared temporary folder, and goes with the task.
TEST(WebWindow, PagesForTheBrowserStayInAPrivateFolder) {
    const test::TSharedFolder shared(SharedDir());
    shared.PlantLink("WebDocs.htm");
    shared.PlantFile("HLWWeb.htm", "<html>planted</html>");
    const auto before = shared.Snapshot();
    const std::string root = test::FreshFolder("web-pages");
    std::ofstream(root + "list.xml") << "<SoftwareProducts><Application Name=";
    test::TWebServer server(nullptr, "", root);
    TRecordingPrompter prompter;

    // What the browser was handed, read while it is there, with its folder.
    struct TOpened {
        std::string Path, Bytes;
        unsigned FileMode = 0, FolderMode = 0;
    };
    std::vector<TOpened> opened;
    const auto record = [&opened](const std::string& file) {
        opened.push_back({file, test::ReadWholeFile(file), test::ModeOf(file),
                          test::ModeOf(fs::path(file).parent_path())});
    };

    TfrmWeb web;
    web.OpenDocument = record;
    THLWMemorystream received;
    prompter.QueueAnswer(PromptAnswer::No);
    WhenModal([](TfrmWeb& w) {
        Submit(w, "HTML", "");
        EXPECT_TRUE(w.isVisible());
        Submit(w, "HTML", "");
        Submit(w, "C201", "");
    });
    EXPECT_FALSE(web.RetrieveWebDocs(server.URL("/webdocs"), received));
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Invalid code. Try again?"});

    TfrmWeb update;
    update.OpenDocument = record;
    update.VersionListURL = server.URL("/files/list.xml");
    update.Interactive = true;
    prompter.Clear();
    EXPECT_FALSE(update.CheckForUpdates());
    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_EQ(prompter.Texts()[0].rfind("Error parsing : ", 0), 0u);

    ASSERT_EQ(opened.size(), 3u);
    const std::string html =
        R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN"><html><body>Service down</body></html>)";
    const std::pair<std::string, std::string> expected[] = {
        {"WebDocs.htm", html}, {"WebDocs.htm", html}, {"HLWWeb.htm", "<SoftwareProducts><Application Name="}};
    for (size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i].Path);
        const fs::path file(opened[i].Path);
        EXPECT_EQ(file.filename(), expected[i].first);
        EXPECT_EQ(opened[i].Bytes, expected[i].second);
        EXPECT_EQ(file.parent_path().parent_path(), SharedDir());
        EXPECT_EQ(file.parent_path().filename().string().rfind("pagellan-web-", 0), 0u);
        EXPECT_EQ(opened[i].FolderMode, 0700u);
        EXPECT_EQ(opened[i].FileMode, 0600u);
        EXPECT_FALSE(fs::exists(file.parent_path())) << "the folder goes with the task";
    }
    // One folder per task: both WebDocs pages in one, the update check's in another.
    EXPECT_EQ(fs::path(opened[0].Path).parent_path(), fs::path(opened[1].Path).parent_path());
    EXPECT_NE(fs::path(opened[0].Path).parent_path(), fs::path(opened[2].Path).parent_path());
    EXPECT_EQ(shared.Snapshot(), before);
    EXPECT_EQ(shared.VictimBytes(), test::TSharedFolder::kVictimBytes);
}

// While a reply is on its way, Submit stays disabled whatever is typed, a second start is
// refused, and closing the window cancels the run and closes once the run has let go.
TEST(WebWindow, OneTransferAtATime) {
    const std::string dir = test::FreshFolder("web-one-run");
    const std::string package = test::ReadWholeFile(PAGELLAN_SOURCE_DIR "/samples/demo.qdx");
    test::TWebServer server(nullptr, PAGELLAN_SOURCE_DIR "/samples/demo.qdx", "", dir + "requests.log");
    TRecordingPrompter prompter;

    TfrmWeb web;
    THLWMemorystream received;
    bool checked = false;
    WhenModal([&](TfrmWeb& w) {
        // Once the slow reply has begun to arrive: the user types and clicks again.
        QTimer::singleShot(300, &w, [&] {
            ASSERT_TRUE(w.WebCopy().IsActive());
            w.edWebDocCode->setText("PKG");
            EXPECT_FALSE(w.btnSubmit->isEnabled());
            w.btnWebDocPostClick();
            EXPECT_FALSE(w.WebCopy().Execute());
            EXPECT_EQ(w.WebCopy().Items.Count(), 1u);
            checked = true;
        });
        Submit(w, "SLOW", "");
    });
    ASSERT_TRUE(web.RetrieveWebDocs(server.URL("/webdocs"), received));
    EXPECT_TRUE(checked);
    EXPECT_EQ(received.View(), package);
    EXPECT_EQ(Lines(dir + "requests.log"), std::vector<std::string>{"POST /webdocs"});
    EXPECT_TRUE(prompter.Entries().empty());

    TfrmWeb closed;
    bool stillUp = false;
    WhenModal([&](TfrmWeb& w) {
        QTimer::singleShot(300, &w, [&] {
            ASSERT_TRUE(w.WebCopy().IsActive());
            w.reject();
            stillUp = w.isVisible();
        });
        Submit(w, "SLOW", "");
    });
    EXPECT_FALSE(closed.RetrieveWebDocs(server.URL("/webdocs"), received));
    EXPECT_TRUE(stillUp) << "the window waits for the run";
    EXPECT_TRUE(closed.WebCopy().UserCanceled());
    EXPECT_FALSE(closed.WebCopy().IsActive());
    EXPECT_EQ(received.Size(), 0u);
    EXPECT_TRUE(prompter.Entries().empty());
}

} // namespace
} // namespace pg
