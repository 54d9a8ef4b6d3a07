#include "platform/SystemProxy.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <winhttp.h>

namespace Corvane::Platform {

namespace {

// Takes a text the system allocated with GlobalAlloc, and frees it.
std::string TakeText(LPWSTR ioText)
{
    if (ioText == nullptr) {
        return {};
    }
    std::string text = Windows::FromWide(ioText, CP_UTF8);
    GlobalFree(ioText);
    return text;
}

} // namespace

std::optional<SystemProxySettings> CurrentUserProxySettings()
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        return std::nullopt;
    }
    SystemProxySettings settings;
    settings.autoDetect = config.fAutoDetect != FALSE;
    settings.autoConfigUrl = TakeText(config.lpszAutoConfigUrl);
    settings.proxy = TakeText(config.lpszProxy);
    settings.bypass = TakeText(config.lpszProxyBypass);
    return settings;
}

std::optional<std::string> AutoProxyForUrl(const std::string& inUrl, bool inAutoDetect,
                                           const std::string& inAutoConfigUrl)
{
    const std::wstring scriptUrl = Windows::ToWide(inAutoConfigUrl, CP_UTF8);
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (inAutoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!scriptUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = scriptUrl.c_str();
    }
    if (options.dwFlags == 0) {
        return std::nullopt;
    }
    HINTERNET session = WinHttpOpen(L"updater", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        return std::nullopt;
    }
    WINHTTP_PROXY_INFO info = {};
    const BOOL found = WinHttpGetProxyForUrl(session, Windows::ToWide(inUrl, CP_UTF8).c_str(), &options, &info);
    WinHttpCloseHandle(session);
    if (!found) {
        return std::nullopt;
    }
    std::string proxies = TakeText(info.lpszProxy);
    if (info.lpszProxyBypass != nullptr) {
        GlobalFree(info.lpszProxyBypass);
    }
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        proxies.clear();
    }
    return proxies;
}

} // namespace Corvane::Platform
