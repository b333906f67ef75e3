// Non-fatal assertion reports: printed on standard error or collected by the innermost capture.
#include "QelAssert.h"

#include <cstdio>
#include <string>

namespace {
// Captures form a stack through their outer_ links, with this pointer at the top.
QelAssertionCapture* activeCapture = nullptr;  // innermost live capture, if any
unsigned long reportCount = 0;                 // every report since start
}  // namespace

void QelDoAssertion(const char* source, int line) {
    // Captured reports are counted as well, so the count covers every report made.
    ++reportCount;
    const char* text = source ? source : "(unknown source)";
    if (activeCapture) {
        activeCapture->reports_.emplace_back(text, line);
        return;
    }
    std::fprintf(stderr, "assertion: %s, line %d\n", text, line);
}

std::string QelSourceOfFile(const char* file) {
    std::string path = file ? file : "";
    // The last "/lib/" is used, and the path is cut just after its leading slash, so
    // "/x/lib/y/lib/a.cpp" becomes "lib/a".
    const std::string::size_type root = path.rfind("/lib/");
    if (root != std::string::npos) {
        path.erase(0, root + 1);
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type dot = path.rfind('.');
    // Only a dot after the last slash marks an extension, so "lib/a.b/c" is left unchanged.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.resize(dot);
    }
    return path;
}

void QelDoAssertionAt(const char* file, int line) {
    const std::string source = QelSourceOfFile(file);
    QelDoAssertion(source.c_str(), line);
}

unsigned long QelAssertionCount() {
    return reportCount;
}

// The new capture becomes the innermost one and remembers the capture it replaced.
QelAssertionCapture::QelAssertionCapture() : outer_(activeCapture) {
    activeCapture = this;
}

// The capture that was active before this one becomes the active capture again.
QelAssertionCapture::~QelAssertionCapture() {
    activeCapture = outer_;
}
