// Persistence documents: a tree of tagged objects with attributes that is written to an XML
// file, and the elements of such a file read back as atoms that objects can be handed.
#pragma once

#include "diredoz/persist/persist_export.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// A document file that could not be written or read; the message names the file and what
/// was wrong with it.
class PERSIST_EXPORT PersistError : public std::runtime_error {
public:
    explicit PersistError(const std::string& message);
    ~PersistError() override;
};

/// One element of a read document: its tag, its attributes in file order and its child
/// elements in file order.
class PERSIST_EXPORT PersistXMLAtom {
public:
    using Attribute = std::pair<std::string, std::string>;
    using AtomList = std::vector<std::shared_ptr<PersistXMLAtom>>;

    PersistXMLAtom(std::string tag, std::vector<Attribute> attributes, AtomList children);
    virtual ~PersistXMLAtom();

    const std::string& getTag() const { return tag_; }
    /// True and the value when the element has the attribute; value is left as it is
    /// otherwise.
    bool findAttribute(const std::string& name, std::string& value) const;
    const std::vector<Attribute>& getAttributes() const { return attributes_; }
    const AtomList& getChildAtoms() const { return children_; }

private:
    std::string tag_;                    // the element's name
    std::vector<Attribute> attributes_;  // name and value, in file order
    AtomList children_;                  // child elements, in file order
};

/// An object of a document: a tag, attributes in the order they were first set, and child
/// objects written inside it. An object read back is handed the element it came from.
class PERSIST_EXPORT PersistObject {
public:
    using Attribute = PersistXMLAtom::Attribute;
    using ObjectList = std::vector<std::shared_ptr<PersistObject>>;

    /// An object with the tag; label is a second text kept with the object and not written.
    PersistObject(std::string tag, std::string label);
    virtual ~PersistObject();

    const std::string& getTag() const { return tag_; }
    const std::string& getLabel() const { return label_; }

    /// Records the attribute; setting a name again replaces its value in place.
    void setAttribute(const std::string& name, int value);
    void setAttribute(const std::string& name, const std::string& value);
    const std::vector<Attribute>& getAttributes() const { return attributes_; }

    /// Makes the object a child of this one; an empty pointer is ignored.
    void addObject(std::shared_ptr<PersistObject> child);
    const ObjectList& getObjects() const { return children_; }

    /// Writes the file at path: an element named rootTag with this object's attributes, and
    /// inside it every child object, each as an element of its tag with its attributes and
    /// children. Throws PersistError when the file cannot be written.
    void persist(const std::string& rootTag, const std::string& path) const;

    /// The element the object was read from, or empty.
    void setAtom(std::shared_ptr<PersistXMLAtom> atom) { atom_ = std::move(atom); }
    const std::shared_ptr<PersistXMLAtom>& getAtom() const { return atom_; }

protected:
    /// Takes the child out of this object; false when it is not a child.
    bool removeChild(const std::shared_ptr<PersistObject>& child);

private:
    std::string tag_;                       // the element name the object is written under
    std::string label_;                     // second constructor text, not written
    std::vector<Attribute> attributes_;     // name and value, in the order first set
    ObjectList children_;                   // objects written inside this one, in order
    std::shared_ptr<PersistXMLAtom> atom_;  // the element the object was read from
};

/// A document: the objects added to it are written under a root element, and the top-level
/// elements of a file it reads are kept as atoms that objects of the same tag can claim.
class PERSIST_EXPORT PersistCollection : public PersistObject {
public:
    /// Largest file that readObjects accepts, in bytes.
    static constexpr std::size_t kMaxFileSize = 64u << 20;
    /// Deepest element nesting that readObjects accepts, the root counting as 1.
    static constexpr int kMaxDepth = 256;

    explicit PersistCollection(std::string tag, std::string label = std::string());
    ~PersistCollection() override;

    /// Takes the object out of the document again; returns its atom (empty for an object that
    /// was not read), or empty when the object is not in the document.
    std::shared_ptr<PersistXMLAtom> removeObject(const std::shared_ptr<PersistObject>& object);

    /// Parses the file; the elements directly under its root replace the atoms read before.
    /// Throws PersistError, naming the file, for a file that is missing, unreadable, too large,
    /// too deeply nested or not well-formed XML; the atoms read before then stay.
    void readObjects(const std::string& path);
    /// True when a read element has the object's tag; the first such element becomes the
    /// object's atom.
    bool getObject(PersistObject& object) const;
    /// Drops the read elements that have the object's tag.
    void removeObjectType(const PersistObject& object);

    /// The read elements, in file order.
    const PersistXMLAtom::AtomList& getReadAtoms() const { return readAtoms_; }
    /// The root tag of the last file read; empty before the first read.
    const std::string& getReadRootTag() const { return readRootTag_; }

private:
    PersistXMLAtom::AtomList readAtoms_;  // elements under the root of the last file read
    std::string readRootTag_;             // root element name of the last file read
};
