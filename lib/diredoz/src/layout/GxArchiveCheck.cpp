// The check of layout and hidden-pin texts before the archive reads them, and the error that
// refuses a text.
#include "layout/GxArchiveCheck.h"

#include "layout/GxArchiveError.h"
#include "layout/GxField.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Diredoz {

// clang-tidy 14 takes the base-class initialiser below for an exception made and not thrown.
GxArchiveError::GxArchiveError(const std::string& message)
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing)
    : boost::archive::archive_exception(other_exception), message_(message) {}

GxArchiveError::~GxArchiveError() = default;

const char* GxArchiveError::what() const noexcept {
    return message_.c_str();
}

namespace {

/// Largest text accepted, in bytes.
constexpr std::size_t kMaxTextSize = std::size_t{64} << 20;
/// Deepest element nesting accepted; the archives nest at most 14 levels.
constexpr int kMaxDepth = 32;
/// Largest element count accepted ("count" and "size").
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

/// The class keys of the field kinds and of their filters, by field kind.
struct KindKeys {
    GxField::FieldType type;  // the kind
    const char* field;        // key of the field class
    const char* filter;       // key of the filter class
};

const KindKeys kKinds[] = {
#define DIREDOZ_KIND_KEYS(Kind) {GxField::Kind, "Gx" #Kind "Field", "Gx" #Kind "Filter"},
    DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_KIND_KEYS)
#undef DIREDOZ_KIND_KEYS
};

/// Classes of the archives, named by their keys; the standard containers and the shared
/// pointer wrappers by names of their own.
const char* const kLayout = "GxLayout";
const char* const kPinSet = "GxPinSet";
const char* const kField = "GxField";
const char* const kFilter = "GxFilter";
const char* const kLayoutFilter = "GxLayoutFilter";
const char* const kFieldVector = "vector<field>";
const char* const kTopMap = "map<instance,fields>";
const char* const kTopMapItem = "pair<instance,fields>";
const char* const kStringSet = "set<string>";

std::string SharedPointerOf(const std::string& type) {
    return "shared_ptr<" + type + ">";
}

const KindKeys* FieldKindOf(const std::string& type) {
    for (const KindKeys& kind : kKinds) {
        if (type == kind.field) {
            return &kind;
        }
    }
    return nullptr;
}

bool IsFilterKind(const std::string& type) {
    for (const KindKeys& kind : kKinds) {
        if (type == kind.filter) {
            return true;
        }
    }
    return false;
}

/// How the archive describes a class: whether its objects carry object numbers, and the
/// versions that can be read (the last one is the one written).
struct ClassRule {
    bool tracked;     // objects carry object numbers
    unsigned oldest;  // oldest version that can be read
    unsigned newest;  // the version written now
};

ClassRule RuleOf(const std::string& type) {
    if (type.compare(0, 11, "shared_ptr<") == 0) {
        return {false, 1, 1};
    }
    if (type == kLayout) {
        return {true, 0, 2};
    }
    if (type == kField) {
        return {true, 1, 2};
    }
    if (type == kFilter) {
        return {false, 0, 1};
    }
    if (type == "GxInstanceFilter") {
        return {true, 0, 1};
    }
    if (FieldKindOf(type)) {
        return {true, 0, 1};
    }
    if (IsFilterKind(type) || type == kPinSet || type == kFieldVector || type == kTopMap) {
        return {true, 0, 0};
    }
    // The filter of a layout, the collapsed values and the map's items.
    return {false, 0, 0};
}

/// The attributes the archive puts on an element; each is optional.
struct Attributes {
    bool hasClassId = false;           // "class_id": the class described here
    long classId = 0;                  // its number; -1 for an empty pointer
    bool hasClassIdReference = false;  // "class_id_reference": a class described before
    long classIdReference = 0;         // its number
    bool hasClassName = false;         // "class_name": the key of a class met first here
    std::string className;             // the key
    bool hasTracking = false;          // "tracking_level" of the class described
    long tracking = 0;                 // 1 when its objects carry numbers
    bool hasVersion = false;           // "version" of the class described
    long version = 0;                  // the version
    bool hasObjectId = false;          // "object_id": the number of a new object
    long objectId = 0;                 // the number, without its '_'
    bool hasObjectReference = false;   // "object_id_reference": an object read before
    long objectReference = 0;          // its number, without its '_'

    bool HasClassInfo() const {
        return hasClassId || hasClassIdReference || hasClassName || hasTracking || hasVersion;
    }
    bool HasObjectInfo() const { return hasObjectId || hasObjectReference; }
};

/// Walks one text against the structure the archive writes and writes it out again in the
/// archive's own form (a text the archive wrote comes out unchanged). The archive reader trusts
/// its input: a class number out of range, a closing tag longer than the expected one, a
/// reference to an object of another class or a huge element count make it read out of
/// bounds, confuse types, leak or exhaust memory. So the text is parsed with a bounds-checked
/// XML parser, and the archive's own numbering of classes and objects is replayed on it; the
/// archive only ever reads the rewritten text of a text that passed.
class TextCheck {
public:
    explicit TextCheck(const char* textName) : textName_(textName) {}

    std::string CheckLayout(const std::string& text) {
        const pugi::xml_node root = Parse(text, "layout");
        const bool held =
            SharedPointer(root, 0, kLayout, false,
                          [this](const pugi::xml_node& px, int depth, const std::string&,
                                 unsigned) { LayoutBody(px, depth); });
        if (!held) {
            Fail("holds no layout", root);
        }
        return Finish();
    }

    std::string CheckFilter(const std::string& text) {
        const pugi::xml_node root = Parse(text, "filter");
        out_.reserve(text.size());  // a text the archive wrote comes out as long as it went in
        Attributes attributes = ReadAttributes(root);
        const std::string written = ObjectPreamble(root, attributes, kLayoutFilter);
        Open("filter", written, 0);
        Children children(*this, root);
        for (const char* axis : {"left", "top"}) {
            const pugi::xml_node element = children.Next(axis);
            SharedPointer(element, 1, kPinSet, false,
                          [this](const pugi::xml_node& px, int depth, const std::string&,
                                 unsigned) { PinSetBody(px, depth); });
        }
        children.Done();
        End("filter", 0);
        return Finish();
    }

private:
    using Body =
        std::function<void(const pugi::xml_node&, int, const std::string& type, unsigned version)>;

    /// The element children of a node, taken in order by name.
    class Children {
    public:
        Children(TextCheck& check, const pugi::xml_node& parent) : check_(check), parent_(parent) {
            for (const pugi::xml_node& child : parent.children()) {
                if (child.type() == pugi::node_element) {
                    elements_.push_back(child);
                } else if (!IsBlank(child)) {
                    check_.Fail("holds text where only elements belong", parent);
                }
            }
        }
        /// The next element, which must have the name.
        pugi::xml_node Next(const char* name) {
            if (next_ == elements_.size()) {
                check_.Fail(std::string("lacks the element \"") + name + "\"", parent_);
            }
            const pugi::xml_node element = elements_[next_++];
            if (std::string(element.name()) != name) {
                check_.Fail(std::string("has \"") + element.name() + "\" where \"" + name +
                                "\" belongs",
                            parent_);
            }
            return element;
        }
        std::size_t Left() const { return elements_.size() - next_; }
        /// Every element must have been taken.
        void Done() const {
            if (next_ != elements_.size()) {
                check_.Fail(std::string("has an unexpected element \"") + elements_[next_].name() +
                                "\"",
                            parent_);
            }
        }

    private:
        static bool IsBlank(const pugi::xml_node& node) {
            if (node.type() != pugi::node_pcdata) {
                return node.type() == pugi::node_comment || node.type() == pugi::node_pi;
            }
            for (const char* c = node.value(); *c; ++c) {
                if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') {
                    return false;
                }
            }
            return true;
        }

        TextCheck& check_;                      // reports problems
        pugi::xml_node parent_;                 // the node whose children these are
        std::vector<pugi::xml_node> elements_;  // the element children, in order
        std::size_t next_ = 0;                  // index of the next element to take
    };

    [[noreturn]] void Fail(const std::string& problem, const pugi::xml_node& node) const {
        std::string path;
        for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
            path = "/" + std::string(n.name()) + path;
        }
        throw GxArchiveError("the " + std::string(textName_) + " is not valid: element " +
                             (path.empty() ? std::string("/") : path) + " (at byte " +
                             std::to_string(node.offset_debug()) + ") " + problem);
    }

    [[noreturn]] void FailText(const std::string& problem) const {
        throw GxArchiveError("the " + std::string(textName_) + " is not valid: " + problem);
    }

    /// Parses the text; its only element must be named rootName and nest no deeper than
    /// allowed.
    pugi::xml_node Parse(const std::string& text, const char* rootName) {
        if (text.empty()) {
            FailText("it is empty");
        }
        if (text.size() > kMaxTextSize) {
            FailText("it is larger than " + std::to_string(kMaxTextSize) + " bytes");
        }
        const std::size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            FailText("it holds a zero byte at byte " + std::to_string(zero));
        }
        // Line ends and blanks stay as written: the archive reads text contents byte for byte.
        const unsigned options =
            (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
        const pugi::xml_parse_result parsed =
            document_.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
        if (!parsed) {
            FailText(std::string("it is not well-formed XML: ") + parsed.description() +
                     " at byte " + std::to_string(parsed.offset));
        }
        pugi::xml_node root;
        for (const pugi::xml_node& child : document_.children()) {
            if (child.type() == pugi::node_element) {
                if (root) {
                    FailText("it holds more than one top element");
                }
                root = child;
            } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                FailText("it holds text outside its top element");
            }
        }
        if (!root) {
            FailText("it holds no element");
        }
        if (std::string(root.name()) != rootName) {
            FailText(std::string("its top element is \"") + root.name() + "\", not \"" + rootName +
                     "\"");
        }
        CheckDepth(root);
        return root;
    }

    /// Refuses nesting deeper than allowed, without recursion.
    void CheckDepth(const pugi::xml_node& root) const {
        int depth = 1;
        pugi::xml_node node = root;
        while (node) {
            pugi::xml_node down = node.first_child();
            while (down && down.type() != pugi::node_element) {
                down = down.next_sibling();
            }
            if (down) {
                if (++depth > kMaxDepth) {
                    Fail("nests elements deeper than " + std::to_string(kMaxDepth) + " levels",
                         down);
                }
                node = down;
                continue;
            }
            // Climb until a later element sibling is found.
            while (node && node != root) {
                pugi::xml_node across = node.next_sibling();
                while (across && across.type() != pugi::node_element) {
                    across = across.next_sibling();
                }
                if (across) {
                    node = across;
                    break;
                }
                node = node.parent();
                --depth;
            }
            if (node == root) {
                break;
            }
        }
    }

    // Attributes ---------------------------------------------------------------------------

    /// A decimal number without sign, blanks or leading zeros, no larger than limit.
    bool ParseNumber(const char* text, std::uint64_t limit, std::uint64_t& value) const {
        value = 0;
        if (*text == '\0' || (text[0] == '0' && text[1] != '\0')) {
            return false;
        }
        for (const char* c = text; *c; ++c) {
            if (*c < '0' || *c > '9') {
                return false;
            }
            value = value * 10 + static_cast<std::uint64_t>(*c - '0');
            if (value > limit) {
                return false;
            }
        }
        return true;
    }

    long NumberAttribute(const pugi::xml_node& node, const pugi::xml_attribute& attribute,
                         bool objectNumber, bool allowMinusOne) const {
        const char* text = attribute.value();
        if (allowMinusOne && std::string(text) == "-1") {
            return -1;
        }
        if (objectNumber) {
            if (*text != '_') {
                Fail(std::string("has the object number \"") + text + "\" without '_'", node);
            }
            ++text;
        }
        std::uint64_t value = 0;
        if (!ParseNumber(text, kMaxCount, value)) {
            Fail(std::string("has the attribute ") + attribute.name() + "=\"" + attribute.value() +
                     "\", which is not a number",
                 node);
        }
        return static_cast<long>(value);
    }

    Attributes ReadAttributes(const pugi::xml_node& node) const {
        Attributes a;
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            const std::string name = attribute.name();
            bool* seen = nullptr;
            if (name == "class_id") {
                seen = &a.hasClassId;
                a.classId = NumberAttribute(node, attribute, false, true);
            } else if (name == "class_id_reference") {
                seen = &a.hasClassIdReference;
                a.classIdReference = NumberAttribute(node, attribute, false, false);
            } else if (name == "class_name") {
                seen = &a.hasClassName;
                a.className = attribute.value();
            } else if (name == "tracking_level") {
                seen = &a.hasTracking;
                a.tracking = NumberAttribute(node, attribute, false, false);
            } else if (name == "version") {
                seen = &a.hasVersion;
                a.version = NumberAttribute(node, attribute, false, false);
            } else if (name == "object_id") {
                seen = &a.hasObjectId;
                a.objectId = NumberAttribute(node, attribute, true, false);
            } else if (name == "object_id_reference") {
                seen = &a.hasObjectReference;
                a.objectReference = NumberAttribute(node, attribute, true, false);
            } else {
                Fail("has the unexpected attribute \"" + name + "\"", node);
            }
            if (*seen) {
                Fail("has the attribute \"" + name + "\" twice", node);
            }
            *seen = true;
        }
        return a;
    }

    // Classes and objects ------------------------------------------------------------------

    /// The class's number, given on first sight in the order the archive meets classes.
    long Register(const std::string& type) {
        const auto found = classIds_.find(type);
        if (found != classIds_.end()) {
            return found->second;
        }
        const long id = static_cast<long>(classes_.size());
        classes_.push_back({type, false, 0});
        classIds_[type] = id;
        return id;
    }

    /// Checks the class description of the class's first object, and the class's version.
    void Describe(const pugi::xml_node& node, const Attributes& a, long id) {
        ClassEntry& entry = classes_[static_cast<std::size_t>(id)];
        const ClassRule rule = RuleOf(entry.type);
        if (!a.hasTracking || a.tracking != (rule.tracked ? 1 : 0)) {
            Fail("does not give the tracking level " + std::to_string(rule.tracked ? 1 : 0) +
                     " of " + entry.type,
                 node);
        }
        if (!a.hasVersion || a.version < static_cast<long>(rule.oldest) ||
            a.version > static_cast<long>(rule.newest)) {
            Fail("gives " + entry.type + " a version that cannot be read (readable: " +
                     std::to_string(rule.oldest) + " to " + std::to_string(rule.newest) + ")",
                 node);
        }
        entry.described = true;
        entry.version = static_cast<unsigned>(a.version);
    }

    /// The preamble of an object written in place: its class is described at its first object
    /// only, and a tracked object takes the next object number. Returns the attributes as the
    /// archive writes them.
    std::string ObjectPreamble(const pugi::xml_node& node, const Attributes& a,
                               const std::string& type) {
        const long id = Register(type);
        std::string written;
        if (!classes_[static_cast<std::size_t>(id)].described) {
            if (!a.hasClassId || a.classId != id || a.hasClassIdReference || a.hasClassName) {
                Fail("does not describe " + type + " as class " + std::to_string(id), node);
            }
            Describe(node, a, id);
            written = " class_id=\"" + std::to_string(id) + "\" tracking_level=\"" +
                      std::to_string(a.tracking) + "\" version=\"" + std::to_string(a.version) +
                      "\"";
        } else if (a.HasClassInfo()) {
            Fail("describes " + type + " again", node);
        }
        if (RuleOf(type).tracked) {
            if (!a.hasObjectId || a.hasObjectReference ||
                a.objectId != static_cast<long>(objects_.size())) {
                Fail("does not give " + type + " the object number _" +
                         std::to_string(objects_.size()),
                     node);
            }
            written += " object_id=\"_" + std::to_string(a.objectId) + "\"";
            objects_.push_back({type, false, true});
        } else if (a.HasObjectInfo()) {
            Fail("gives an object number to " + type + ", which has none", node);
        }
        return written;
    }

    /// The version of the class of an object written in place.
    unsigned VersionOf(const std::string& type) const {
        return classes_[static_cast<std::size_t>(classIds_.at(type))].version;
    }

    /// An element holding a shared pointer: the wrapper's own class description, then the
    /// "px" element. The pointer's declared class is staticType; a polymorphic pointer may
    /// hold a field kind (fieldSlot), any other pointer only staticType itself. False for an
    /// empty pointer.
    bool SharedPointer(const pugi::xml_node& element, int depth, const std::string& staticType,
                       bool fieldSlot, const Body& body) {
        const Attributes a = ReadAttributes(element);
        const std::string written = ObjectPreamble(element, a, SharedPointerOf(staticType));
        Open(element.name(), written, depth);
        Children children(*this, element);
        const pugi::xml_node px = children.Next("px");
        children.Done();
        const bool held = Pointer(px, depth + 1, staticType, fieldSlot, body);
        End(element.name(), depth);
        return held;
    }

    /// What a pointer may hold, for messages.
    static std::string Expected(const std::string& staticType, bool fieldSlot) {
        return fieldSlot ? std::string("a field kind") : staticType;
    }

    bool Allowed(const std::string& type, const std::string& staticType, bool fieldSlot) const {
        return fieldSlot ? FieldKindOf(type) != nullptr : type == staticType;
    }

    /// The "px" element of a shared pointer; false for an empty pointer.
    bool Pointer(const pugi::xml_node& px, int depth, const std::string& staticType, bool fieldSlot,
                 const Body& body) {
        // The archive numbers the declared class before it looks at the pointer.
        Register(staticType);
        const Attributes a = ReadAttributes(px);
        if (a.hasClassId && a.classId == -1) {
            if (a.hasClassIdReference || a.hasClassName || a.hasTracking || a.hasVersion ||
                a.HasObjectInfo()) {
                Fail("describes an empty pointer", px);
            }
            Children(*this, px).Done();
            Open("px", " class_id=\"-1\"", depth);
            End("px", depth);
            return false;
        }
        long id = 0;
        std::string written;
        if (a.hasClassId) {
            id = a.classId;
            if (id == static_cast<long>(classes_.size())) {
                // A class met for the first time through a pointer of a base class is named.
                if (!fieldSlot || !a.hasClassName) {
                    Fail("introduces class " + std::to_string(id) + " without a known name", px);
                }
                if (classIds_.count(a.className) != 0 || !FieldKindOf(a.className)) {
                    Fail("names the class \"" + a.className + "\", which cannot stand here", px);
                }
                Register(a.className);
            } else if (id < static_cast<long>(classes_.size())) {
                if (a.hasClassName || classes_[static_cast<std::size_t>(id)].described) {
                    Fail("describes class " + std::to_string(id) + " again", px);
                }
            } else {
                Fail("gives the class number " + std::to_string(id) +
                         " out of sequence (next: " + std::to_string(classes_.size()) + ")",
                     px);
            }
            const std::string& type = classes_[static_cast<std::size_t>(id)].type;
            if (!Allowed(type, staticType, fieldSlot)) {
                Fail("holds " + type + " where " + Expected(staticType, fieldSlot) + " belongs",
                     px);
            }
            Describe(px, a, id);
            written = " class_id=\"" + std::to_string(id) + "\"";
            if (a.hasClassName) {
                written += " class_name=\"" + a.className + "\"";
            }
            written += " tracking_level=\"1\" version=\"" + std::to_string(a.version) + "\"";
        } else if (a.hasClassIdReference) {
            id = a.classIdReference;
            if (id >= static_cast<long>(classes_.size()) ||
                !classes_[static_cast<std::size_t>(id)].described) {
                Fail("refers to class " + std::to_string(id) + ", which is not described before",
                     px);
            }
            if (a.hasClassName || a.hasTracking || a.hasVersion) {
                Fail("describes the class it refers to", px);
            }
            const std::string& type = classes_[static_cast<std::size_t>(id)].type;
            if (!Allowed(type, staticType, fieldSlot)) {
                Fail("holds " + type + " where " + Expected(staticType, fieldSlot) + " belongs",
                     px);
            }
            written = " class_id_reference=\"" + std::to_string(id) + "\"";
        } else {
            Fail("gives the pointer no class", px);
        }
        const std::string type = classes_[static_cast<std::size_t>(id)].type;
        const unsigned version = classes_[static_cast<std::size_t>(id)].version;
        if (a.hasObjectReference) {
            const long target = a.objectReference;
            if (a.hasObjectId || target >= static_cast<long>(objects_.size()) ||
                !objects_[static_cast<std::size_t>(target)].pointer ||
                !objects_[static_cast<std::size_t>(target)].complete ||
                objects_[static_cast<std::size_t>(target)].type != type) {
                Fail("refers to object _" + std::to_string(target) + ", which is not an earlier " +
                         type + " read through a pointer",
                     px);
            }
            Children(*this, px).Done();
            Open("px", written + " object_id_reference=\"_" + std::to_string(target) + "\"", depth);
            End("px", depth);
            return true;
        }
        if (!a.hasObjectId || a.objectId != static_cast<long>(objects_.size())) {
            Fail("does not give " + type + " the object number _" + std::to_string(objects_.size()),
                 px);
        }
        const std::size_t object = objects_.size();
        objects_.push_back({type, true, false});
        Open("px", written + " object_id=\"_" + std::to_string(a.objectId) + "\"", depth);
        body(px, depth + 1, type, version);
        objects_[object].complete = true;
        End("px", depth);
        return true;
    }

    // Bodies of the classes ----------------------------------------------------------------

    void LayoutBody(const pugi::xml_node& px, int depth) {
        Children children(*this, px);
        Leaf(children.Next("name"), depth);
        const pugi::xml_node horizontal = children.Next("HorzFields");
        SharedPointer(horizontal, depth, kFieldVector, false,
                      [this](const pugi::xml_node& array, int inner, const std::string&, unsigned) {
                          FieldVectorBody(array, inner);
                      });
        const pugi::xml_node map = children.Next("top_instance_map");
        SharedPointer(map, depth, kTopMap, false,
                      [this](const pugi::xml_node& body, int inner, const std::string&, unsigned) {
                          TopMapBody(body, inner);
                      });
        children.Done();
    }

    /// "count" and "item_version" of a container; the count must be the number of items.
    std::size_t ContainerHead(Children& children, const pugi::xml_node& parent, int depth,
                              const char* itemVersion) {
        const std::uint64_t count = Number(children.Next("count"), depth, kMaxCount);
        const pugi::xml_node version = children.Next("item_version");
        const std::string text = Text(version);
        if (text != itemVersion) {
            Fail("gives the item version \"" + text + "\", not " + itemVersion, version);
        }
        Open("item_version", "", depth);
        out_ += text;
        End("item_version", depth);
        if (count != children.Left()) {
            Fail("counts " + std::to_string(count) + " items but holds " +
                     std::to_string(children.Left()),
                 parent);
        }
        return static_cast<std::size_t>(count);
    }

    void FieldVectorBody(const pugi::xml_node& px, int depth) {
        Children children(*this, px);
        const std::size_t count = ContainerHead(children, px, depth, "1");
        for (std::size_t i = 0; i < count; ++i) {
            const pugi::xml_node item = children.Next("item");
            SharedPointer(item, depth, kField, true,
                          [this](const pugi::xml_node& field, int inner, const std::string& type,
                                 unsigned) { FieldKindBody(field, inner, type); });
        }
        children.Done();
    }

    void FieldKindBody(const pugi::xml_node& px, int depth, const std::string& type) {
        const KindKeys& kind = *FieldKindOf(type);
        Children children(*this, px);
        const pugi::xml_node base = children.Next("base");
        const std::string written = ObjectPreamble(base, ReadAttributes(base), kField);
        Open("base", written, depth);
        {
            Children members(*this, base);
            if (VersionOf(kField) == 1) {
                Leaf(members.Next("name"), depth + 1);
            }
            Leaf(members.Next("instance"), depth + 1);
            const std::int64_t pos = Integer(members.Next("pos"), depth + 1);
            if (pos < GxField::Parking || pos > GxField::Top) {
                Fail("gives the position " + std::to_string(pos) + ", which is none", base);
            }
            const pugi::xml_node typeElement = members.Next("type");
            if (Integer(typeElement, depth + 1) != static_cast<std::int64_t>(kind.type)) {
                Fail("gives a kind other than that of " + type, typeElement);
            }
            Integer(members.Next("order"), depth + 1);
            members.Done();
        }
        End("base", depth);
        const pugi::xml_node filter = children.Next("filter");
        SharedPointer(
            filter, depth, kind.filter, false,
            [this](const pugi::xml_node& body, int inner, const std::string& filterType,
                   unsigned version) { FilterKindBody(body, inner, filterType, version); });
        children.Done();
    }

    void FilterKindBody(const pugi::xml_node& px, int depth, const std::string& type,
                        unsigned version) {
        Children children(*this, px);
        const pugi::xml_node base = children.Next("base");
        const std::string written = ObjectPreamble(base, ReadAttributes(base), kFilter);
        Open("base", written, depth);
        {
            Children members(*this, base);
            if (VersionOf(kFilter) == 0) {
                const pugi::xml_node sort = members.Next("sort");
                const std::string text = Text(sort);
                if (text != "0" && text != "1") {
                    Fail("gives the sort direction \"" + text + "\", not 0 or 1", sort);
                }
                Open("sort", "", depth + 1);
                out_ += text;
                End("sort", depth + 1);
            }
            const pugi::xml_node collapsed = members.Next("collapsed");
            Open("collapsed", ObjectPreamble(collapsed, ReadAttributes(collapsed), kStringSet),
                 depth + 1);
            Children values(*this, collapsed);
            const std::size_t count = ContainerHead(values, collapsed, depth + 2, "0");
            for (std::size_t i = 0; i < count; ++i) {
                Leaf(values.Next("item"), depth + 2);
            }
            values.Done();
            End("collapsed", depth + 1);
            members.Done();
        }
        End("base", depth);
        if (type == "GxInstanceFilter" && version == 0) {
            Leaf(children.Next("InstName"), depth);
        }
        children.Done();
    }

    void TopMapBody(const pugi::xml_node& px, int depth) {
        Children children(*this, px);
        const std::size_t count = ContainerHead(children, px, depth, "0");
        std::set<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            const pugi::xml_node item = children.Next("item");
            Open("item", ObjectPreamble(item, ReadAttributes(item), kTopMapItem), depth);
            Children parts(*this, item);
            const pugi::xml_node first = parts.Next("first");
            if (!names.insert(Text(first)).second) {
                Fail("names an instance a second time", first);
            }
            Leaf(first, depth + 1);
            const pugi::xml_node second = parts.Next("second");
            SharedPointer(second, depth + 1, kFieldVector, false,
                          [this](const pugi::xml_node& array, int inner, const std::string&,
                                 unsigned) { FieldVectorBody(array, inner); });
            parts.Done();
            End("item", depth);
        }
        children.Done();
    }

    void PinSetBody(const pugi::xml_node& px, int depth) {
        Children children(*this, px);
        const std::uint64_t size = Number(children.Next("size"), depth, kMaxCount);
        if (size != children.Left()) {
            Fail("counts " + std::to_string(size) + " pins but holds " +
                     std::to_string(children.Left()),
                 px);
        }
        for (std::uint64_t i = 0; i < size; ++i) {
            Leaf(children.Next("pin"), depth);
        }
        children.Done();
    }

    // Leaves -------------------------------------------------------------------------------

    /// The text of an element that holds text only (no attributes, no elements).
    std::string Text(const pugi::xml_node& element) const {
        if (element.first_attribute()) {
            Fail("has attributes, which a value does not have", element);
        }
        std::string text;
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                text += child.value();
            } else if (child.type() == pugi::node_element) {
                Fail("holds an element where a value belongs", element);
            }
        }
        return text;
    }

    /// A text value, written back escaped as the archive escapes it.
    void Leaf(const pugi::xml_node& element, int depth) {
        // The checks of Text, with the value escaped straight into the output.
        if (element.first_attribute()) {
            Fail("has attributes, which a value does not have", element);
        }
        const std::string_view name = element.name();
        Open(name, "", depth);
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                AppendEscaped(child.value());
            } else if (child.type() == pugi::node_element) {
                Fail("holds an element where a value belongs", element);
            }
        }
        End(name, depth);
    }

    /// Appends the text with the characters the archive escapes replaced by their entities.
    void AppendEscaped(const char* text) {
        const char* run = text;  // start of the characters not written yet
        for (const char* at = text;; ++at) {
            const char* entity = nullptr;
            switch (*at) {
            case '\0':
                out_.append(run, static_cast<std::size_t>(at - run));
                return;
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            default:
                continue;
            }
            out_.append(run, static_cast<std::size_t>(at - run));
            out_ += entity;
            run = at + 1;
        }
    }

    /// A value that is a number without sign no larger than limit.
    std::uint64_t Number(const pugi::xml_node& element, int depth, std::uint64_t limit) {
        const std::string text = Text(element);
        std::uint64_t value = 0;
        if (!ParseNumber(text.c_str(), limit, value)) {
            Fail("holds \"" + text + "\", which is not a count", element);
        }
        Open(element.name(), "", depth);
        out_ += text;
        End(element.name(), depth);
        return value;
    }

    /// A value that is a 32-bit integer.
    std::int64_t Integer(const pugi::xml_node& element, int depth) {
        const std::string text = Text(element);
        const bool negative = !text.empty() && text[0] == '-';
        const std::uint64_t limit = std::uint64_t{1} << 31;
        std::uint64_t magnitude = 0;
        if (!ParseNumber(text.c_str() + (negative ? 1 : 0), negative ? limit : limit - 1,
                         magnitude) ||
            (negative && magnitude == 0)) {
            Fail("holds \"" + text + "\", which is not an integer", element);
        }
        Open(element.name(), "", depth);
        out_ += text;
        End(element.name(), depth);
        const auto value = static_cast<std::int64_t>(magnitude);
        return negative ? -value : value;
    }

    // Writing ------------------------------------------------------------------------------

    /// Writes a start tag as the archive does: on a new line indented by depth, except at the
    /// top.
    void Open(std::string_view name, std::string_view attributes, int depth) {
        if (depth > 0) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(depth), '\t');
        }
        out_ += '<';
        out_ += name;
        out_ += attributes;
        out_ += '>';
        lastWasOpen_ = true;
    }

    /// Writes an end tag: right after its start tag or value, else on a new line.
    void End(std::string_view name, int depth) {
        if (!lastWasOpen_) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(depth), '\t');
        }
        out_ += "</";
        out_ += name;
        out_ += '>';
        if (depth == 0) {
            out_ += '\n';
        }
        lastWasOpen_ = false;
    }

    std::string Finish() {
        out_ += '\n';
        return out_;
    }

    struct ClassEntry {
        std::string type;  // the class, by key
        bool described;    // its description (tracking, version) has been read
        unsigned version;  // the version it was written with
    };
    struct ObjectEntry {
        std::string type;  // the object's class
        bool pointer;      // read through a pointer, so a pointer may refer to it
        bool complete;     // read to its end
    };

    const char* textName_;                  // "layout text" or "hidden-pin text"
    pugi::xml_document document_;           // the parsed text
    std::vector<ClassEntry> classes_;       // classes by number, in the archive's order
    std::map<std::string, long> classIds_;  // class numbers by class
    std::vector<ObjectEntry> objects_;      // objects by number
    std::string out_;                       // the text as the archive writes it
    bool lastWasOpen_ = false;              // the last thing written was a start tag
};

}  // namespace

std::string CheckLayoutText(const std::string& text) {
    return TextCheck("layout text").CheckLayout(text);
}

std::string CheckFilterText(const std::string& text) {
    return TextCheck("hidden-pin text").CheckFilter(text);
}

}  // namespace Diredoz
