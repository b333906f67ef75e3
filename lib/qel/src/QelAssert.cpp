// Non-fatal assertion reports: printed on standard error or collected by the innermost capture.
#include "QelAssert.h"

#include <cstdio>

namespace {
QelAssertionCapture* activeCapture = nullptr;  // innermost live capture, if any
unsigned long reportCount = 0;                 // every report since start
}  // namespace

void QelDoAssertion(const char* source, int line) {
    ++reportCount;
    const char* text = source ? source : "(unknown source)";
    if (activeCapture) {
        activeCapture->reports_.emplace_back(text, line);
        return;
    }
    std::fprintf(stderr, "assertion: %s, line %d\n", text, line);
}

unsigned long QelAssertionCount() {
    return reportCount;
}

QelAssertionCapture::QelAssertionCapture() : outer_(activeCapture) {
    activeCapture = this;
}

QelAssertionCapture::~QelAssertionCapture() {
    activeCapture = outer_;
}
