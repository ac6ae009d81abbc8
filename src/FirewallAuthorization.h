// The download engine's companion program, "download\MiniThunderPlatform.exe", among the
// Windows Firewall's authorised applications, so it may receive connections. Failures are
// printed to the standard output and answered; start-up goes on regardless.
#pragma once

#include <windows.h>

#include <netfw.h>

BOOL AuthorizeDownloadEngine(const wchar_t* applicationName);
HRESULT GetFirewallProfile(INetFwProfile** profile);
HRESULT WindowsFirewallAppIsEnabled(INetFwProfile* profile, const wchar_t* imagePath, BOOL* enabled);
HRESULT FirewallAuthorizeApp(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name);

// Makes the firewall's COM objects (CoCreateInstance in process); tests hand in their own.
using FirewallObjectCreator = HRESULT (*)(REFCLSID classId, REFIID interfaceId, void** object);
void SetFirewallObjectCreator(FirewallObjectCreator creator);
