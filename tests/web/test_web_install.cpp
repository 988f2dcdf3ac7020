// Installing an update: pagellan-cli update --install downloads the decided files from our web
// server, checks their digests, unpacks the archives and hands over to the installer script,
// which restarts the program; the helper programs Patch and WaitForAppToEnd on their own.

#include "HLWWebCopy.h"
#include "TestFiles.h"
#include "UpdateInstall.h"
#include "WebServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pg {
namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
    return WEXITSTATUS(std::system(command.c_str()));
}

// A stand-in for the restarted program: it writes its arguments to a file.
constexpr char kRestartedProgram[] =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";

// The arguments the restarted program received, waited for up to 10 s.
std::string RestartArgs(const std::string& program) {
    for (int i = 0; i < 100 && !fs::exists(program + ".args"); ++i)
        Shell("sleep 0.1");
    return test::ReadWholeFile(program + ".args");
}

void Zip(const std::string& dir, const std::string& zip, const std::string& entry, const std::string& file) {
    ASSERT_EQ(Shell("cd " + ShellQuote(dir) +
                    " && python3 -c \"import sys, zipfile; z=zipfile.ZipFile(sys.argv[1],'w'); "
                    "z.writestr('bin/',''); z.write(sys.argv[3], sys.argv[2]); z.writestr('second','x'); "
                    "z.close()\" " +
                    ShellQuote(zip) + " " + ShellQuote(entry) + " " + ShellQuote(file)),
              0);
}

std::string List(const std::string& url, const std::string& sha, const std::string& waitURL = "") {
    return R"(<SoftwareProducts><Application Name="Pagellan" Version="99.0" URL=")" + url + R"(" SHA256=")" +
           sha + R"("/><Application Name="WaitForAppToEnd" Version="99.0" URL=")" + waitURL +
           R"("/></SoftwareProducts>)";
}

// The whole path with an installed copy of our program in a folder whose name needs quoting:
// refused downloads install nothing; a good one replaces the program and restarts it.
TEST(UpdateInstall, CliDownloadsChecksUnpacksAndInstalls) {
    const std::string root = test::FreshFolder("install-root");
    const std::string base = test::FreshFolder("install 'q' $HOME");
    const std::string data = base + "data/", app = base + "app/";
    fs::create_directories(app);
    fs::copy_file(PAGELLAN_CLI, app + "pagellan-cli");
    fs::copy_file(fs::path(PAGELLAN_CLI).parent_path() / "pagellan-cli-settings",
                  app + "pagellan-cli-settings");
    std::ofstream(app + "pagellan") << kRestartedProgram << "# old\n";
    std::ofstream(root + "new") << kRestartedProgram;
    // The program's archive names folders that would climb out of the update folder.
    Zip(root, "pagellan_99.zip", "../../bin/pagellan", "new");
    Zip(root, "wait.zip", "WaitForAppToEnd", PAGELLAN_WAIT_HELPER);
    const std::string sha = FileSha256(root + "pagellan_99.zip");
    ASSERT_EQ(sha.size(), 64u);
    test::TWebServer server(nullptr, "", root);
    const std::string zip = server.URL("/files/pagellan_99.zip"), wait = server.URL("/files/wait.zip");
    std::string upper = sha;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::ofstream(root + "good.xml") << List(zip, upper, wait);
    std::ofstream(root + "bad.xml") << List(zip, std::string(64, '0'), wait);
    std::ofstream(root + "foreign.xml") << List("http://127.0.0.2:1/pagellan_99.zip", "", wait);
    const std::string updates = data + "Harlowen Inc/Pagellan/";
    const auto install = [&](const std::string& list) {
        return Shell("XDG_DATA_HOME=" + ShellQuote(data) + " " + ShellQuote(app + "pagellan-cli") +
                     " update --install --list " + server.URL("/files/" + list) + " >" +
                     ShellQuote(base + "out.txt") + " 2>&1");
    };
    const auto out = [&] { return test::ReadWholeFile(base + "out.txt"); };
    EXPECT_EQ(install("bad.xml"), 1);
    EXPECT_NE(out().find("does not match its SHA256 and was deleted"), std::string::npos) << out();
    EXPECT_FALSE(fs::exists(updates + "pagellan_99.zip"));
    EXPECT_FALSE(fs::exists(updates + "TMP/pagellan"));
    fs::remove(updates + "wait.zip");
    EXPECT_EQ(install("foreign.xml"), 1);
    EXPECT_NE(out().find("is neither on a verified https server nor beside the version list"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(updates + "wait.zip"));

    ASSERT_EQ(install("good.xml"), 0) << out();
    EXPECT_NE(out().find("extracted: " + updates + "TMP/pagellan\n"), std::string::npos) << out();
    EXPECT_EQ(RestartArgs(app + "pagellan"), "/UPDATE=SUCCESS\n");
    EXPECT_EQ(test::ReadWholeFile(app + "pagellan"), kRestartedProgram);
    EXPECT_EQ(test::ReadWholeFile(data + "Harlowen Inc/WaitForAppToEnd"),
              test::ReadWholeFile(PAGELLAN_WAIT_HELPER));
    // Nothing outside the update folder, and the update's files are gone.
    EXPECT_FALSE(fs::exists(data + "bin"));
    EXPECT_FALSE(fs::exists(data + "Harlowen Inc/bin"));
    for (int i = 0; i < 50 && fs::exists(updates + "_I.sh"); ++i)
        Shell("sleep 0.1");
    EXPECT_FALSE(fs::exists(updates + "_I.sh"));
    EXPECT_FALSE(fs::exists(updates + "pagellan_99.zip"));
    EXPECT_TRUE(fs::is_empty(updates + "TMP"));
}

// A patch that does not apply: the program stays as it was and restarts with "/UPDATE=FAIL"
// and the package it had open.
TEST(UpdateInstall, FailedPatchRestartsWithFail) {
    const std::string base = test::FreshFolder("install fail $x");
    TInstallPlan plan{base + "u/", base + "a/", base + "app/prog", base + "doc 1.qdx", {"-x"}, false,
                      true,        false};
    for (const std::string& d : {plan.UpdateFolder, plan.AppDataFolder, base + "app/"})
        fs::create_directories(d);
    std::ofstream(plan.Executable) << kRestartedProgram;
    fs::permissions(plan.Executable, fs::perms(0755));
    fs::copy_file(PAGELLAN_PATCH_HELPER, plan.AppDataFolder + "Patch");
    fs::copy_file(PAGELLAN_WAIT_HELPER, plan.AppDataFolder + "WaitForAppToEnd");
    std::ofstream(plan.UpdateFolder + "p.upd") << "not a delta";
    std::string error;
    ASSERT_TRUE(StartInstaller(plan, error)) << error;
    EXPECT_EQ(RestartArgs(plan.Executable), base + "doc 1.qdx\n-x\n/UPDATE=FAIL\n");
    EXPECT_EQ(test::ReadWholeFile(plan.Executable), kRestartedProgram);
    for (int i = 0; i < 50 && fs::exists(plan.UpdateFolder + "_I.sh"); ++i)
        Shell("sleep 0.1");
    EXPECT_FALSE(fs::exists(plan.UpdateFolder + "p.upd"));
    EXPECT_FALSE(fs::exists(base + "app/p.err"));
}

// A server may send a download on elsewhere: what gets installed follows only to https or to the
// version list's own server. A refused redirect names the address and nothing reaches it.
TEST(UpdateInstall, RedirectsOfWhatGetsInstalledStayTrusted) {
    const std::string root = test::FreshFolder("redirect-root");
    std::ofstream(root + "u.bin") << "update bytes";
    const test::TCertificates certs = test::MakeTestCertificates(test::FreshFolder("redirect-certs"));
    test::TWebServer tls(&certs, "", root);
    test::TWebServer plain(nullptr, "", root, root + "plain.log");
    test::TWebServer other(nullptr, "", root, root + "other.log");
    const std::string plainFile = plain.URL("/files/u.bin");
    const std::string plainWithCredentials =
        "http://loan:s3cret@127.0.0.1:" + std::to_string(plain.Port()) + "/files/u.bin";
    // refused: the address the message names (the redirect's target, without its credentials).
    struct Row {
        const char* name;
        std::string list, download, refused;
    };
    const Row rows[] = {
        {"https to http", tls.URL("/files/list.xml"), tls.URL("/to?" + plainWithCredentials), plainFile},
        {"https to https", tls.URL("/files/list.xml"), tls.URL("/to?" + tls.URL("/files/u.bin")), ""},
        {"within the list's server", plain.URL("/files/list.xml"), plain.URL("/to?" + plainFile), ""},
        {"to another http server", plain.URL("/files/list.xml"),
         plain.URL("/to?" + other.URL("/files/u.bin")), other.URL("/files/u.bin")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string folder = test::FreshFolder("redirect-updates");
        fs::remove(root + "plain.log");
        fs::remove(root + "other.log");
        THLWWebCopy copy;
        copy.CABundle = certs.CA;
        std::vector<std::string> errors;
        copy.OnErrorInfo = [&errors](int, int code, const std::string& text) {
            errors.push_back(std::to_string(code) + " " + text);
        };
        TUpdateDecision decision;
        decision.Downloads = {{"2.0", r.download, ""}};
        const TUpdateFiles files = DownloadUpdates(copy, decision, r.list, folder);
        if (r.refused.empty()) {
            EXPECT_EQ(files.Error, "");
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(test::ReadWholeFile(folder + "to"), "update bytes");
            continue;
        }
        EXPECT_EQ(errors, std::vector<std::string>{
                              std::to_string(kErrRedirectRefused) + " The redirect from " + r.download +
                              " to " + r.refused +
                              " was refused: what gets installed comes only over https or from the version "
                              "list's server."});
        EXPECT_EQ(files.Error, "The download of " + r.download + " failed.");
        EXPECT_TRUE(fs::is_empty(folder));
        for (const char* log : {"other.log", "plain.log"})
            EXPECT_EQ(test::ReadWholeFile(root + log).find(" /files/u.bin"), std::string::npos) << log;
    }
}

TEST(UpdateInstall, HelperPrograms) {
    const std::string dir = test::FreshFolder("install-helpers");
    // Patch: a delta made by zstd turns the old program into the new one, keeping its mode.
    std::string old(200000, '\0');
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = char((i * 7919) >> 5);
    std::string fresh = old;
    fresh.replace(1000, 5, "PATCH") += "tail";
    std::ofstream(dir + "old", std::ios::binary) << old;
    std::ofstream(dir + "new", std::ios::binary) << fresh;
    ASSERT_EQ(Shell("cd " + dir + " && zstd -q -f --patch-from=old new -o p.upd 2>/dev/null"), 0);
    fs::copy_file(dir + "old", dir + "prog");
    fs::permissions(dir + "prog", fs::perms(0755));
    EXPECT_EQ(Shell(PAGELLAN_PATCH_HELPER " " + dir + "p.upd " + dir + "prog"), 0);
    EXPECT_EQ(test::ReadWholeFile(dir + "prog"), fresh);
    EXPECT_EQ(fs::status(dir + "prog").permissions(), fs::perms(0755));
    EXPECT_NE(test::ReadWholeFile(dir + "p.log").find("OK"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "p.err"));
    // A delta for other bytes, and a truncated one: the program stays as it was, ".err" says why.
    for (const char* delta : {"p.upd", "cut.upd"}) {
        SCOPED_TRACE(delta);
        std::ofstream(dir + "cut.upd", std::ios::binary) << test::ReadWholeFile(dir + "p.upd").substr(0, 20);
        EXPECT_EQ(Shell(PAGELLAN_PATCH_HELPER " " + dir + delta + " " + dir + "prog"), 1);
        EXPECT_EQ(test::ReadWholeFile(dir + "prog"), fresh);
        const std::string err = fs::path(dir + delta).replace_extension("err").string();
        EXPECT_NE(test::ReadWholeFile(err).find("the patch"), std::string::npos) << test::ReadWholeFile(err);
        EXPECT_NE(test::ReadWholeFile(fs::path(err).replace_extension("log").string()).find("FAILED"),
                  std::string::npos);
    }
    // WaitForAppToEnd: 1 while a copy of sleep runs past the wait, 0 once it has ended.
    fs::copy_file("/bin/sleep", dir + "app");
    fs::permissions(dir + "app", fs::perms(0755));
    const std::string wait = PAGELLAN_WAIT_HELPER " '" + dir + "app'";
    EXPECT_EQ(
        Shell("'" + dir + "app' 1 & sleep 0.3; " + wait + " 0; a=$?; " + wait + " 5; exit $((a*10+$?))"), 10);
    EXPECT_EQ(Shell(wait + " 0"), 0);
    EXPECT_EQ(Shell(wait + " soon"), 1);
}

} // namespace
} // namespace pg
