// Persistence documents: objects written as nested elements and read back as atoms, the
// collection's claiming and dropping of read elements, and files that cannot be read.
#include "PersistObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds each path under the test framework's temporary folder. Tests that reuse a name, such as
// "empty.xml", share one file, so a test that must not see an earlier file removes it first.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "/persist-" + name;
}

// Writes the bytes as given, in binary mode, and replaces anything already in the file.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// The atom as "tag[name=value ...](children)".
std::string Describe(const PersistXMLAtom& atom) {
    // A single space goes between attributes, and none goes after "[". For example, a layout with
    // name N and count -7 gives "layout[name=N count=-7](...)". Children are described one after
    // another, with nothing between them.
    std::string text = atom.getTag() + "[";
    for (const auto& attribute : atom.getAttributes()) {
        text += (text.back() == '[' ? "" : " ") + attribute.first + "=" + attribute.second;
    }
    text += "](";
    for (const auto& child : atom.getChildAtoms()) {
        text += Describe(*child);
    }
    return text + ")";
}

TEST(PersistDocument, WrittenObjectsReadBackWithTagsAttributesAndNesting) {
    PersistCollection document("doc");
    auto layout = std::make_shared<PersistObject>("layout", "");
    layout->setAttribute("name", "a \"quoted\" <name> & more");
    layout->setAttribute("count", 2);
    // The expected description shows count after name, at the place its first value took, and
    // holding only the latest value.
    layout->setAttribute("count", -7);  // replaces the value, keeps the place
    auto field = std::make_shared<PersistObject>("field", "label");
    field->setAttribute("type", 1);
    field->addObject(std::make_shared<PersistObject>("filter", ""));
    layout->addObject(field);
    layout->addObject(std::make_shared<PersistObject>("field", ""));
    // The description expects two field children, so the null entry adds nothing to the written
    // document.
    layout->addObject(nullptr);
    document.addObject(layout);
    document.addObject(std::make_shared<PersistObject>("other", ""));
    const std::string path = TempPath("nested.xml");
    // The root tag given here is "root", not the collection's "doc", and the reading side reports
    // it back through getReadRootTag.
    document.persist("root", path);

    PersistCollection read("doc");
    read.readObjects(path);
    EXPECT_EQ(read.getReadRootTag(), "root");
    ASSERT_EQ(read.getReadAtoms().size(), 2u);
    EXPECT_EQ(
        Describe(*read.getReadAtoms()[0]),
        "layout[name=a \"quoted\" <name> & more count=-7](field[type=1](filter[]())field[]())");
    EXPECT_EQ(Describe(*read.getReadAtoms()[1]), "other[]()");

    // On a miss, findAttribute must leave its output argument unchanged.
    std::string value = "untouched";
    EXPECT_FALSE(read.getReadAtoms()[0]->findAttribute("missing", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(read.getReadAtoms()[0]->findAttribute("count", value));
    EXPECT_EQ(value, "-7");
}

TEST(PersistDocument, ObjectsAreClaimedByTagAndDroppedByTag) {
    const std::string path = TempPath("claimed.xml");
    WriteFile(path, "<root><a n=\"1\"/><b/><a n=\"2\"/></root>");
    PersistCollection document("doc");
    document.readObjects(path);

    PersistObject a("a", "");
    // Of the two "a" elements, the one claimed is the first in the file, and its atom is attached
    // to the object.
    ASSERT_TRUE(document.getObject(a));
    std::string n;
    EXPECT_TRUE(a.getAtom()->findAttribute("n", n));
    EXPECT_EQ(n, "1") << "the first element of the tag";
    PersistObject c("c", "");
    EXPECT_FALSE(document.getObject(c));
    EXPECT_EQ(c.getAtom(), nullptr);

    // Every read element with a's tag is dropped, not only the one that was claimed: three atoms
    // become one, "b".
    document.removeObjectType(a);
    ASSERT_EQ(document.getReadAtoms().size(), 1u);
    EXPECT_EQ(document.getReadAtoms()[0]->getTag(), "b");

    // A later read replaces what was read before.
    WriteFile(path, "<root><c/></root>");
    // Reading the same collection again discards the old atoms, so "a" can no longer be claimed
    // and "c" now can.
    document.readObjects(path);
    EXPECT_TRUE(document.getObject(c));
    EXPECT_FALSE(document.getObject(a));
}

TEST(PersistDocument, RemovedObjectsAreNotWrittenAgain) {
    PersistCollection document("doc");
    auto object = std::make_shared<PersistObject>("layout", "");
    document.addObject(object);
    // An object that was added but never read has no atom, so nullptr comes back. It is still
    // taken out of getObjects.
    EXPECT_EQ(document.removeObject(object), nullptr) << "never read: no atom";
    EXPECT_TRUE(document.getObjects().empty());
    EXPECT_EQ(document.removeObject(object), nullptr) << "not in the document";

    const std::string path = TempPath("empty.xml");
    // A document with no objects is still written with its root element. Reading it back gives
    // that root tag and no atoms.
    document.persist("root", path);
    document.readObjects(path);
    EXPECT_TRUE(document.getReadAtoms().empty());
    EXPECT_EQ(document.getReadRootTag(), "root");
}

TEST(PersistDocument, FilesThatCannotBeReadOrWrittenAreReportedByName) {
    std::string deep;
    // One level past kMaxDepth is enough to trip the depth check.
    for (int i = 0; i < PersistCollection::kMaxDepth + 1; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < PersistCollection::kMaxDepth + 1; ++i) {
        deep += "</a>";
    }
    const struct {
        const char* name;
        // A null content means the case has no file at all. Any other value means the text is
        // written, even when it is empty.
        const char* content;  // nullptr: no file
        std::string text;
        const char* message;
    } cases[] = {
        {"missing.xml", nullptr, "", "cannot open the document file"},
        {"malformed.xml", "", "<root><a></b></root>", "is not well-formed XML"},
        {"empty.xml", "", "", "is not well-formed XML"},
        {"text-only.xml", "", "just text", "is not well-formed XML"},
        {"deep.xml", "", deep, "nests elements deeper than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        // Removing the file first keeps an earlier test's file of the same name, such as the
        // written "empty.xml", from making the read succeed.
        std::remove(path.c_str());
        if (c.content) {
            WriteFile(path, c.text);
        }
        PersistCollection document("doc");
        try {
            document.readObjects(path);
            ADD_FAILURE() << "read without error";
        } catch (const PersistError& error) {
            const std::string message = error.what();
            // The message must name the path in single quotes and also give the reason.
            EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // A read that fails leaves no atoms behind.
        EXPECT_TRUE(document.getReadAtoms().empty());
    }

    // The folder does not exist, so the file cannot be created.
    const std::string unwritable = TempPath("no-such-folder/doc.xml");
    try {
        PersistCollection("doc").persist("root", unwritable);
        ADD_FAILURE() << "written without error";
    } catch (const PersistError& error) {
        EXPECT_NE(std::string(error.what()).find("'" + unwritable + "'"), std::string::npos);
    }
}

}  // namespace

namespace {

// Reads the whole file as raw bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The names in the folder, but for "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
    // The names are sorted, so a comparison with an expected list does not depend on the order
    // readdir gives.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A document large enough to pass a small file-size limit.
PersistCollection BigDocument() {
    // Fifty items, each with a 40-character value, come to well over 2000 bytes. That is far past
    // the 256-byte limit set below.
    PersistCollection document("doc");
    for (int i = 0; i < 50; ++i) {
        auto child = std::make_shared<PersistObject>("item", "");
        child->setAttribute("value", std::string(40, 'x'));
        document.addObject(child);
    }
    return document;
}

TEST(PersistDocument, AWriteThatFailsLeavesTheOldFileWhole) {
    const std::string folder = TempPath("atomic");
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/doc.xml";
    // The mode is set to 0600 so the later check can show that the permissions survived a
    // replacing write.
    WriteFile(path, "<doc old=\"1\"/>");
    ::chmod(path.c_str(), 0600);

    // A file-size limit stands in for a full disk (it binds root too).
    rlimit saved{};
    // The current limit is saved so it can be restored before the write that must succeed.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails instead and the error can surface as a PersistError.
    auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(BigDocument().persist("doc", path), PersistError);
    // The limit and the signal handler are restored before any further file is written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(ReadFile(path), "<doc old=\"1\"/>");
    // The failed write must leave no temporary file next to the document.
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"doc.xml"}) << "no temporary left";

    // A write that succeeds replaces the file and keeps its permissions.
    BigDocument().persist("doc", path);
    EXPECT_NE(ReadFile(path).find("<item"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"doc.xml"});

    // A symbolic link is written through, not replaced.
    const std::string link = folder + "/link.xml";
    // This fails if link.xml already exists, which is why the link and the file are removed at the
    // end.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // The link must still be a symbolic link afterwards, and its target must hold the new content.
    PersistCollection("other").persist("other", link);
    struct stat linkInfo {};
    ASSERT_EQ(::lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    EXPECT_NE(ReadFile(path).find("<other"), std::string::npos);
    std::remove(link.c_str());
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
}

TEST(PersistDocument, ADeviceIsWrittenInPlace) {
    // After the write, /dev/null must still be a character device rather than a regular file put
    // in its place.
    PersistCollection("doc").persist("doc", "/dev/null");
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // Every write to /dev/full fails with "no space", so persisting there must throw.
    EXPECT_THROW(BigDocument().persist("doc", "/dev/full"), PersistError);
}

}  // namespace
