// A design input of either kind, read once and parsed once: its top-level keys decide whether
// it is a design file or a netlist; and names longer than a name may be, refused by every
// reader with a message that names where they stand and stays short.
#include "DesignInput.h"
#include "DesignFile.h"
#include "EditsFile.h"
#include "NetlistImport.h"

#include "designio/DesignDump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Designio::DesignError;
using Designio::InputKind;
using DesignioTest::Dump;
using DesignioTest::Fresh;
using DesignioTest::IsEmpty;

/// A netlist whose one module has the port a on a net of the given name, and one cell.
std::string Netlist(const std::string& net = "a", const std::string& cell = "u1",
                    const std::string& extra = "") {
    // The extra text is spliced in right after the opening brace, so a case can add a top-level
    // key ahead of "modules". The port a and the cell's input i both sit on bit 2, which is also
    // the only bit of the net named by net. That puts the port and the cell pin on that one net.
    return "{" + extra + "\"modules\": {\"chip\": {\"ports\": {\"a\": {\"direction\": \"input\", " +
           "\"bits\": [2]}}, \"cells\": {\"" + cell + "\": {\"type\": \"buf\", " +
           "\"port_directions\": {\"i\": \"input\"}, \"connections\": {\"i\": [2]}}}, " +
           "\"netnames\": {\"" + net + "\": {\"bits\": [2]}}}}}";
}

/// A design file with one instance u1 whose pin a is on net n1, keys in the given order.
std::string DesignFile(bool formatLast, const std::string& instance = "u1") {
    // The format and version keys are kept apart from the body so that DesignFile(true) can move
    // them after instances and nets, showing that key order does not change the kind chosen.
    const std::string head = "\"format\": \"diredoz-design\", \"version\": 1";
    const std::string body =
        "\"instances\": [{\"name\": \"" + instance +
        "\", \"pins\": [{\"name\": \"a\", \"net\": \"n1\"}]}], \"nets\": [\"n1\"]";
    // With formatLast false the text reads {"format": …, "version": 1, "instances": […], "nets":
    // ["n1"]}; with true the same two parts are swapped.
    return "{" + (formatLast ? body + ", " + head : head + ", " + body) + "}";
}

TEST(DesignInput, TheDocumentsKeysDecideItsKind) {
    std::string manyNets;
    // Each entry is `, "padN"`: 8 bytes for 0–9, 9 bytes for 10–99 and 10 bytes for 100–999. That
    // gives 80 + 810 + 9000 = 9890 bytes of nets before the format key appears.
    for (int i = 0; i < 1000; ++i) {
        manyNets += ", \"pad" + std::to_string(i) + "\"";
    }
    // The netlist cases name a net and cell "diredoz-design", or carry a format key of their own.
    // This shows that neither the design format string appearing in the text nor a format key
    // alone makes a document a design file.
    const struct {
        const char* name;
        std::string text;
        InputKind kind;
    } cases[] = {
        {"design file", DesignFile(false), InputKind::DesignFile},
        {"design file with its format key last", DesignFile(true), InputKind::DesignFile},
        {"design file with its format key after 8 KB",
         "{\"nets\": [\"n1\"" + manyNets +
             "], \"instances\": [{\"name\": \"u1\", \"pins\": "
             "[{\"name\": \"a\", \"net\": \"n1\"}]}], \"format\": \"diredoz-design\", \"version\": "
             "1}",
         InputKind::DesignFile},
        {"netlist", Netlist(), InputKind::Netlist},
        {"netlist naming the design format first", Netlist("diredoz-design", "diredoz-design"),
         InputKind::Netlist},
        {"netlist with a format key of its own", Netlist("a", "u1", "\"format\": \"other\", "),
         InputKind::Netlist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh d;
        // ReadDesignInputText both loads the model and returns the kind it chose, so one call
        // checks the choice and the load.
        EXPECT_EQ(Designio::ReadDesignInputText(c.text, "in.json", "", *d.model), c.kind);
        // The same design as the reader of that kind makes.
        Fresh expected;
        // The expected model is built by the reader of the expected kind. Equal dumps then show
        // the dispatching reader produced exactly what that reader produces.
        if (c.kind == InputKind::DesignFile) {
            Designio::ReadDesignText(c.text, "in.json", *expected.model);
        } else {
            Designio::ImportNetlistText(c.text, "in.json", "", *expected.model);
        }
        EXPECT_EQ(Dump(*d.model), Dump(*expected.model));
        // Both models being empty would also give equal dumps, so a non-empty result is checked
        // separately.
        EXPECT_FALSE(IsEmpty(*d.model));
    }
}

TEST(DesignInput, ADocumentOfNeitherKindIsRefusedAndTheModelStaysEmpty) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{\"hello\": 1}", "in.json: the top level: neither a design file"},
        {"[1, 2]", "in.json: the top level: expected an object, found an array"},
        {"{\"format\": \"other\", \"version\": 1}", "in.json: format: expected \"diredoz-design\""},
        {"{\"format\": \"diredoz-design\", \"version\": 1, \"modules\": {}}",
         "in.json: modules: unknown key"},
        {Netlist().substr(0, 30), "in.json:1:31: "},
        {Netlist(), "no module named 'nosuch'"},  // the top module applies to a netlist
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fresh d;
        try {
            // Only the complete netlist is given a top module, "nosuch", so its refusal shows the
            // top-module argument reaches the netlist reader. Every other case passes none.
            Designio::ReadDesignInputText(c.text, "in.json", c.text == Netlist() ? "nosuch" : "",
                                          *d.model);
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // A refused document of any kind leaves the model with nothing in it, including failures
        // found after parsing succeeded.
        EXPECT_TRUE(IsEmpty(*d.model));
    }
    Fresh d;
    // A path that cannot be read is refused with the same DesignError as bad content.
    EXPECT_THROW(Designio::ReadDesignInputFile("/nonexistent/in.json", "", *d.model), DesignError);
}

TEST(DesignNames, ANameLongerThan64KiBIsRefusedByEveryReader) {
    // 65536 bytes (64 KiB) is the longest name taken and 65537 the shortest refused. The reason
    // text below is shared by every design and netlist reader.
    const std::string longest(65536, 'n');
    const std::string tooLong(65537, 'n');
    const std::string refused = "65537 bytes long, longer than the 65536 bytes";
    const struct {
        const char* name;
        std::string text;
        bool netlist;
        // For the netlist cell, the 65537-byte name is quoted as its first 64 bytes, then "…" and
        // its length. This keeps the whole message under 300 bytes.
        std::string where;  // in the message, before the reason
    } cases[] = {
        {"instance", DesignFile(false, tooLong), false, "in.json: instances[0].name: "},
        {"pin",
         "{\"format\": \"diredoz-design\", \"version\": 1, \"instances\": [{\"name\": \"u\", "
         "\"pins\": [{\"name\": \"" +
             tooLong + "\"}]}]}",
         false, "in.json: instances[0].pins[0].name: "},
        {"port",
         "{\"format\": \"diredoz-design\", \"version\": 1, \"ports\": [{\"name\": \"" + tooLong +
             "\"}]}",
         false, "in.json: ports[0].name: "},
        {"net", "{\"format\": \"diredoz-design\", \"version\": 1, \"nets\": [\"" + tooLong + "\"]}",
         false, "in.json: nets[0]: "},
        {"netlist cell", Netlist("a", tooLong), true,
         "in.json: modules.chip.cells[\"" + std::string(64, 'n') + "...\" (65537 bytes)]: "},
        {"netlist net", Netlist(tooLong), true, "in.json: modules.chip.netnames[\"nnnn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh d;
        try {
            if (c.netlist) {
                Designio::ImportNetlistText(c.text, "in.json", "", *d.model);
            } else {
                Designio::ReadDesignText(c.text, "in.json", *d.model);
            }
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            const std::string message = error.what();
            // A find result of 0 means the message starts with the place, so nothing precedes it.
            EXPECT_EQ(message.find(c.where), 0u) << message.substr(0, 300);
            EXPECT_NE(message.find(refused), std::string::npos) << message.substr(0, 300);
            // A message of 300 or more bytes would mean the over-long name had been copied into it
            // whole.
            EXPECT_LT(message.size(), 300u);
        }
        EXPECT_TRUE(IsEmpty(*d.model));
    }

    // A name of exactly the longest length is taken, by each reader.
    Fresh design;
    Designio::ReadDesignText(DesignFile(false, longest), "in.json", *design.model);
    EXPECT_TRUE(design.model->FindInstance(longest));
    Fresh netlist;
    // Passing longest as both net and cell name checks the limit on both netlist name kinds at
    // once. The instance found is the cell.
    Designio::ImportNetlistText(Netlist(longest, longest), "in.json", "", *netlist.model);
    EXPECT_TRUE(netlist.model->FindInstance(longest));

    EXPECT_NO_THROW(Designio::ParseEdits("add-instance " + longest + "\n", "e.txt"));
    try {
        Designio::ParseEdits("add-net n1\nadd-instance " + tooLong + "\n", "e.txt");
        ADD_FAILURE() << "no error";
    } catch (const DesignError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.find("e.txt:2: a name of 65537 bytes, longer than the 65536"), 0u)
            << message.substr(0, 300);
        EXPECT_LT(message.size(), 300u);
    }
}

}  // namespace
