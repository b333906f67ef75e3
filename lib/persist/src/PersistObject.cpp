// Persistence documents on pugixml: objects written as nested elements, files read back into
// atoms with bounds on size and depth so that a hostile file is refused, never followed.
#include "PersistObject.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

/// Writes the object's attributes and children into the element.
void WriteObject(const PersistObject& object, pugi::xml_node element) {
    for (const auto& attribute : object.getAttributes()) {
        element.append_attribute(attribute.first.c_str()).set_value(attribute.second.c_str());
    }
    for (const auto& child : object.getObjects()) {
        WriteObject(*child, element.append_child(child->getTag().c_str()));
    }
}

/// Writes the text beside the file and moves it into place, so that a failure (a full disk,
/// say) leaves the old file as it was and no partial one. A symbolic link is written through
/// to its target, and an existing file keeps its permissions.
void WriteFileAtomically(const std::string& path, const std::string& text) {
    // When realpath fails, for instance because the file does not exist yet, the path is used as
    // given; otherwise a symbolic link is replaced by its resolved target, so the link itself
    // stays.
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat existing {};
    // Only a successful stat counts as an existing file; its mode is reused below for the
    // permissions of the replacement.
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe is written in place: it cannot be replaced by a file.
        std::ofstream out(target, std::ios::binary);
        out << text;
        out.close();
        if (!out) {
            throw PersistError("cannot write the document file " + Quoted(path) + ": " +
                               std::strerror(errno));
        }
        return;
    }
    // The temporary name is the target's own name hidden with a leading dot, in the same folder,
    // so that the final rename stays within one directory: "/a/b/doc.xml" gives
    // "/a/b/.doc.xml.XXXXXX", and "doc.xml" gives ".doc.xml.XXXXXX".
    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temporary = (slash == std::string::npos ? std::string() : folder) + ".";
    temporary += (slash == std::string::npos ? target : target.substr(slash + 1)) + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
    // buffer rather than the string's own storage.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw PersistError("cannot open the document file " + Quoted(path) +
                           " for writing: " + std::strerror(errno));
    }
    temporary = name.data();
    int open = fd;  // the temporary file while it is open
    // errno is saved first because close and unlink may change it before the message is built; the
    // temporary file is always removed, and it is closed only while it is still open.
    auto fail = [&]() {
        const int error = errno;
        if (open >= 0) {
            ::close(open);
        }
        ::unlink(temporary.c_str());
        throw PersistError("cannot write the document file " + Quoted(path) + ": " +
                           std::strerror(error));
    };
    // umask can only be read by setting it, so it is set to zero and then restored at once; a new
    // file gets 0666 minus the mask, as a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~mask);
    if (::fchmod(fd, mode) != 0) {
        fail();
    }
    const char* data = text.data();
    std::size_t left = text.size();
    // write may store fewer bytes than asked, so the loop moves on by the count it wrote; a call
    // interrupted by a signal is simply retried.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            fail();
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The data is flushed to disk before the rename, so the name never points at a file whose
    // contents are still unwritten.
    if (::fsync(fd) != 0) {
        fail();
    }
    // This is cleared before close so that fail does not close the descriptor a second time when
    // close or rename fails.
    open = -1;
    if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        fail();
    }
}

/// The atom of an element and of everything inside it; depth is the element's own level.
std::shared_ptr<PersistXMLAtom> ReadAtom(const pugi::xml_node& element, int depth,
                                         const std::string& path) {
    // The root is read at depth 1 and each child one deeper, so at most kMaxDepth levels are
    // accepted, the root included; the check runs before any recursion, which bounds the stack.
    if (depth > PersistCollection::kMaxDepth) {
        throw PersistError("the document file " + Quoted(path) + " nests elements deeper than " +
                           std::to_string(PersistCollection::kMaxDepth) + " levels");
    }
    std::vector<PersistXMLAtom::Attribute> attributes;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        attributes.emplace_back(attribute.name(), attribute.value());
    }
    PersistXMLAtom::AtomList children;
    // Only element nodes become atoms; text, comments and other nodes inside an element are
    // dropped.
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_element) {
            children.push_back(ReadAtom(child, depth + 1, path));
        }
    }
    return std::make_shared<PersistXMLAtom>(element.name(), std::move(attributes),
                                            std::move(children));
}

/// The whole file, refused when it cannot be read or exceeds the size limit.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PersistError("cannot open the document file " + Quoted(path) + ": " +
                           std::strerror(errno));
    }
    std::string text;
    char buffer[1 << 16];
    // read fails on the last, short chunk but still sets gcount, so the second test makes sure
    // that tail is appended too.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // The limit is checked after each 64 KiB chunk, so reading stops within one chunk past
        // kMaxFileSize rather than loading the whole file.
        if (text.size() > PersistCollection::kMaxFileSize) {
            throw PersistError("the document file " + Quoted(path) + " is larger than " +
                               std::to_string(PersistCollection::kMaxFileSize) + " bytes");
        }
    }
    if (in.bad()) {
        throw PersistError("cannot read the document file " + Quoted(path));
    }
    return text;
}

}  // namespace

PersistError::PersistError(const std::string& message) : std::runtime_error(message) {}

PersistError::~PersistError() = default;

// Atoms -----------------------------------------------------------------------------------

PersistXMLAtom::PersistXMLAtom(std::string tag, std::vector<Attribute> attributes,
                               AtomList children)
    : tag_(std::move(tag)), attributes_(std::move(attributes)), children_(std::move(children)) {}

PersistXMLAtom::~PersistXMLAtom() = default;

// Returns the first attribute with that name; when none matches, value is left as it was.
bool PersistXMLAtom::findAttribute(const std::string& name, std::string& value) const {
    for (const auto& attribute : attributes_) {
        if (attribute.first == name) {
            value = attribute.second;
            return true;
        }
    }
    return false;
}

// Objects ---------------------------------------------------------------------------------

PersistObject::PersistObject(std::string tag, std::string label)
    : tag_(std::move(tag)), label_(std::move(label)) {}

PersistObject::~PersistObject() = default;

void PersistObject::setAttribute(const std::string& name, int value) {
    setAttribute(name, std::to_string(value));
}

// An existing name is overwritten in its place, and new names are appended, so attributes are
// written in the order they were first set.
void PersistObject::setAttribute(const std::string& name, const std::string& value) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    attributes_.emplace_back(name, value);
}

// An empty pointer is ignored.
void PersistObject::addObject(std::shared_ptr<PersistObject> child) {
    if (child) {
        children_.push_back(std::move(child));
    }
}

// Children are matched by pointer identity, and only the first occurrence is removed.
bool PersistObject::removeChild(const std::shared_ptr<PersistObject>& child) {
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) {
        return false;
    }
    children_.erase(found);
    return true;
}

void PersistObject::persist(const std::string& rootTag, const std::string& path) const {
    pugi::xml_document document;
    // The root element takes rootTag, not this object's tag, and holds this object's attributes
    // and children directly.
    WriteObject(*this, document.append_child(rootTag.c_str()));
    std::ostringstream text;
    document.save(text, "  ");
    WriteFileAtomically(path, text.str());
}

// Collections -----------------------------------------------------------------------------

PersistCollection::PersistCollection(std::string tag, std::string label)
    : PersistObject(std::move(tag), std::move(label)) {}

PersistCollection::~PersistCollection() = default;

std::shared_ptr<PersistXMLAtom>
PersistCollection::removeObject(const std::shared_ptr<PersistObject>& object) {
    // Answers nullptr both for an empty pointer and for an object that is not a child of this
    // collection.
    if (!object || !removeChild(object)) {
        return nullptr;
    }
    return object->getAtom();
}

void PersistCollection::readObjects(const std::string& path) {
    // Every failure below throws before readAtoms_ is assigned, so a refused file leaves the
    // previously read atoms in place.
    const std::string text = ReadFile(path);
    pugi::xml_document document;
    // Parsing runs on the bytes ReadFile has already checked against the size limit.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        throw PersistError("the document file " + Quoted(path) + " is not well-formed XML: " +
                           parsed.description() + " at byte " + std::to_string(parsed.offset));
    }
    const pugi::xml_node root = document.document_element();
    if (!root) {
        throw PersistError("the document file " + Quoted(path) + " has no root element");
    }
    const std::shared_ptr<PersistXMLAtom> rootAtom = ReadAtom(root, 1, path);
    // Only the root's children are kept as readable atoms; the root itself contributes just its
    // tag.
    readAtoms_ = rootAtom->getChildAtoms();
    readRootTag_ = rootAtom->getTag();
}

// Takes the first atom whose tag matches and does not remove it, so repeated calls return the same
// atom until removeObjectType drops that tag.
bool PersistCollection::getObject(PersistObject& object) const {
    for (const auto& atom : readAtoms_) {
        if (atom->getTag() == object.getTag()) {
            object.setAtom(atom);
            return true;
        }
    }
    return false;
}

// Drops every read atom with this object's tag, not just the first one.
void PersistCollection::removeObjectType(const PersistObject& object) {
    readAtoms_.erase(std::remove_if(readAtoms_.begin(), readAtoms_.end(),
                                    [&](const std::shared_ptr<PersistXMLAtom>& atom) {
                                        return atom->getTag() == object.getTag();
                                    }),
                     readAtoms_.end());
}
