#pragma once

// Authenticode check of a downloaded installer before the self-update starts it.

#include <string>

// True only when `path` carries a valid, trusted Authenticode signature whose signer's display name is
// exactly `expectedPublisher`. A missing file, an unsigned or tampered one, an untrusted chain, another
// publisher or an empty expected publisher all give false.
bool VerifyInstallerSignature(const std::wstring &path, const std::wstring &expectedPublisher);
