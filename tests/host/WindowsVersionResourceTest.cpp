// The Windows module's version resource, read as Windows reads it for the
// file's details: who made it, what it is, which version, and under which terms.

#include "HostedPlugin.h"
#include <gtest/gtest.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <vector>

namespace
{
    /** One string of the resource's US English, Unicode table; empty when absent. */
    juce::String versionString (const std::vector<char>& block, const char* name)
    {
        const auto path = juce::String ("\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (! VerQueryValueW (block.data(), path.toWideCharPointer(), &value, &length) || value == nullptr)
            return {};
        return juce::String (static_cast<const wchar_t*> (value));
    }
}

TEST (Vst3Module, CarriesAVersionResourceWithTheIdentity)
{
    const auto path = hosted::moduleFile().getFullPathName();
    DWORD unused = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &unused);
    ASSERT_GT (size, 0u) << "no version resource in " << path;

    std::vector<char> block (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()));

    EXPECT_EQ (versionString (block, "CompanyName"), "Tollivar Ltd");
    EXPECT_EQ (versionString (block, "FileDescription"), "Marrowtide");
    EXPECT_EQ (versionString (block, "ProductName"), "Marrowtide");
    EXPECT_EQ (versionString (block, "FileVersion"), "5.21");
    EXPECT_EQ (versionString (block, "ProductVersion"), "5.21");
    EXPECT_EQ (versionString (block, "LegalCopyright"),
               "Copyright (C) 2026 Tollivar Ltd. Licensed under the GNU GPL version 3.");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (block.data(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    EXPECT_EQ (HIWORD (fixed->dwFileVersionMS), 5u);
    EXPECT_EQ (LOWORD (fixed->dwFileVersionMS), 21u);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);
}
