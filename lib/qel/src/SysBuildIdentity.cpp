// The recorded build identity of the running product.
#include "SysBuildIdentity.h"

namespace {
SysBuildIdentity identity;  // what the setters recorded
int setCount = 0;           // setter calls since start or reset

// Each setter funnels through here, so the count rises on every call, even one that stores the
// value already held; a field set twice counts twice.
template <typename T>
void Record(T& field, const T& value) {
    field = value;
    ++setCount;
}
}  // namespace

void SysSetProgramName(const std::string& name) {
    Record(identity.program, name);
}
void SysSetBuildView(const std::string& view) {
    Record(identity.buildView, view);
}
void SysSetBuildYear(int year) {
    Record(identity.buildYear, year);
}
void SysSetMajorVersion(int major) {
    Record(identity.major, major);
}
void SysSetMinorVersion(int minor) {
    Record(identity.minor, minor);
}
void SysSetPatchVersion(int patch) {
    Record(identity.patch, patch);
}
void SysSetCaptureNumber(int capture) {
    Record(identity.captureNumber, capture);
}
void SysSetBuildNumber(int build) {
    Record(identity.buildNumber, build);
}
void SysSetExternalReleaseName(const std::string& name) {
    Record(identity.externalReleaseName, name);
}
void SysSetReleaseNameWithNumber(const std::string& name) {
    Record(identity.releaseNameWithNumber, name);
}

// A reference to the one recorded identity, so a caller holding it sees later setter calls and a
// reset.
const SysBuildIdentity& SysGetBuildIdentity() {
    return identity;
}

int SysBuildIdentitySetCount() {
    return setCount;
}

// Back to a default-constructed identity and a zero count, as before any setter ran.
void SysResetBuildIdentity() {
    identity = SysBuildIdentity();
    setCount = 0;
}
