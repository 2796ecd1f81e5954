/*
 * Accepts an installer only when two checks both pass. WinVerifyTrust must accept its Authenticode
 * signature, and the simple display name of the signing certificate must equal the expected
 * publisher exactly. The verify call leaves WinTrust state open for signerName to read, and a
 * second call with the close action releases that state.
 */
#include "installer_signature.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace {

// Reads the first signer of the verified state; the first element of its chain is the signing
// certificate itself. The name size counts the terminator, so a size of 1 or less means there is
// no name.
std::wstring signerName(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
        return {};
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    const DWORD size = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (size <= 1)
        return {};
    std::vector<wchar_t> name(size);
    CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
    return std::wstring(name.data());
}

} // namespace

bool VerifyInstallerSignature(const std::wstring &path, const std::wstring &expectedPublisher)
{
    if (path.empty() || expectedPublisher.empty())
        return false;
    // A path that does not exist is refused before WinVerifyTrust is called.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked along the whole chain; the provider flag below leaves out the root.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // signerName is read only when WinVerifyTrust succeeded, and the comparison is exact and
    // case-sensitive.
    const bool trusted = status == ERROR_SUCCESS && signerName(data.hWVTStateData) == expectedPublisher;

    // The close call runs whatever the outcome, to release the state data the verify call
    // allocated.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trusted;
}
