// System services: the build and version identity of the running product, recorded once by
// the module that owns the product build.
#pragma once

#include "diredoz/qel/qel_export.h"

#include <string>

/// What the ten identity setters have recorded. Empty texts and zeros until set.
struct SysBuildIdentity {
    std::string program;
    std::string buildView;
    int buildYear = 0;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int captureNumber = 0;
    int buildNumber = 0;
    std::string externalReleaseName;
    std::string releaseNameWithNumber;
};

QEL_EXPORT void SysSetProgramName(const std::string& name);
QEL_EXPORT void SysSetBuildView(const std::string& view);
QEL_EXPORT void SysSetBuildYear(int year);
QEL_EXPORT void SysSetMajorVersion(int major);
QEL_EXPORT void SysSetMinorVersion(int minor);
QEL_EXPORT void SysSetPatchVersion(int patch);
QEL_EXPORT void SysSetCaptureNumber(int capture);
QEL_EXPORT void SysSetBuildNumber(int build);
QEL_EXPORT void SysSetExternalReleaseName(const std::string& name);
QEL_EXPORT void SysSetReleaseNameWithNumber(const std::string& name);

/// The identity recorded so far.
QEL_EXPORT const SysBuildIdentity& SysGetBuildIdentity();
/// Number of setter calls since start or the last reset (lets a host see who recorded).
QEL_EXPORT int SysBuildIdentitySetCount();
/// Forgets the recorded identity (for hosts that reload modules, and for tests).
QEL_EXPORT void SysResetBuildIdentity();
