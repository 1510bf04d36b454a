// The Windows programs' own resources, read back from the built programs through Windows' own
// calls, as the system reads them: the manifest an activation context is made from (a manifest
// Windows refuses keeps a program from starting at all), with its DPI awareness, its Windows
// versions, its long paths and its execution level; the icon group Explorer and the window show,
// every size of it the icon dv2_sheets drew; and the version information.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/wide_text.h"
#include "support/campaign_files.h"

namespace {

struct program_case {
  const char* path;
  const char* file_name;
  const char* description;
};

void PrintTo(const program_case& program, std::ostream* out) { *out << program.file_name; }

const program_case programs[] = {{DRUVEL2_PROGRAM, "druvel2.exe", "Druvel 2"},
                                 {DRUVEL2_DX_PROGRAM, "druvel2_dx.exe", "Druvel 2 DirectX"}};

std::wstring wide(const std::string& text) { return kit::to_wide(text).value_or(L""); }
std::string narrow(const std::wstring& text) { return kit::from_wide(text).value_or("?"); }

class ProgramResources : public ::testing::TestWithParam<program_case> {
 protected:
  std::wstring path() const { return wide(GetParam().path); }
};

// An activation context made from the program's manifest, released when it goes.
struct activation_context {
  HANDLE handle = INVALID_HANDLE_VALUE;
  explicit activation_context(const std::wstring& program) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = program.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);  // the manifest Windows reads when it starts a program
    handle = CreateActCtxW(&request);
  }
  ~activation_context() {
    if (handle != INVALID_HANDLE_VALUE) ReleaseActCtx(handle);
  }
  activation_context(const activation_context&) = delete;
  activation_context& operator=(const activation_context&) = delete;

  // A setting of the manifest's windowsSettings, in its namespace; "(none)" when it has none.
  std::string setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, handle, space, name, value, std::size(value), &written)) return "(none)";
    return narrow(value);
  }
};

constexpr const wchar_t* settings_2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* settings_2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

TEST_P(ProgramResources, TheManifestIsAcceptedAndAwareOfEachMonitorsScaling) {
  const activation_context context(path());
  ASSERT_NE(context.handle, INVALID_HANDLE_VALUE)
      << "Windows refuses the manifest (error " << GetLastError() << "): the program would not start";
  EXPECT_EQ(context.setting(settings_2016, L"dpiAwareness"), "PerMonitorV2, PerMonitor");
  EXPECT_EQ(context.setting(settings_2005, L"dpiAware"), "true/pm");
  EXPECT_EQ(context.setting(settings_2016, L"longPathAware"), "true");

  // The Windows versions named: 7, 8, 8.1, and 10 with 11.
  std::vector<uint8_t> buffer(4096);
  SIZE_T needed = 0;
  ASSERT_TRUE(QueryActCtxW(0, context.handle, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                           buffer.size(), &needed))
      << GetLastError();
  // Each element is a GUID and its kind, and since Windows 10 1903 also the newest version
  // tested, 8-byte aligned (Wine answers so too); the system's answer's length tells which.
  const DWORD count = *reinterpret_cast<const DWORD*>(buffer.data());
  const bool tested_versions = needed == 8 + 32 * static_cast<SIZE_T>(count);
  ASSERT_TRUE(tested_versions || needed == 4 + 20 * static_cast<SIZE_T>(count)) << needed << " bytes for " << count;
  const size_t first = tested_versions ? 8 : 4, stride = tested_versions ? 32 : 20;
  std::vector<std::string> versions;
  for (DWORD i = 0; i < count; ++i) {
    const uint8_t* element = buffer.data() + first + stride * i;
    GUID id;
    std::memcpy(&id, element, sizeof id);
    if (*reinterpret_cast<const DWORD*>(element + sizeof id) != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
    wchar_t text[64] = {};
    StringFromGUID2(id, text, std::size(text));
    versions.push_back(narrow(text));
  }
  EXPECT_EQ(versions, (std::vector<std::string>{
                          "{35138B9A-5D96-4FBD-8E2D-A2440225F93A}", "{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}",
                          "{1F676C76-80E1-4239-95BB-83D0F6D0DA78}", "{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}"}));

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  ASSERT_TRUE(
      QueryActCtxW(0, context.handle, nullptr, RunlevelInformationInActivationContext, &level, sizeof level, &needed))
      << GetLastError();
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level.UiAccess, 0u);
}

// The drawn icon file's pictures, each by its size: its bytes as an icon group's icon holds them.
std::map<int, std::string> drawn_icon_pictures() {
  const std::string file = test_support::read_text_file(DRUVEL_ICON_FILE);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const auto u32 = [&](size_t at) {
    return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  std::map<int, std::string> pictures;
  const size_t count = file.size() >= 6 ? bytes[4] | bytes[5] << 8 : 0;
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
    const size_t entry = 6 + 16 * i, length = u32(entry + 8), at = u32(entry + 12);
    if (at + length <= file.size()) pictures[bytes[entry] == 0 ? 256 : bytes[entry]] = file.substr(at, length);
  }
  return pictures;
}

// A resource's bytes; empty when the module has none of that type and name.
std::string resource_bytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return "";
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const char*>(LockResource(loaded));
  return data ? std::string(data, SizeofResource(module, found)) : "";
}

BOOL CALLBACK first_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  auto* first = reinterpret_cast<std::wstring*>(found);
  *first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : name;
  return FALSE;
}

// The first icon group, the one Explorer shows and SDL gives the window, holds every size of the
// icon the build drew, byte for byte, and each makes an icon of its size.
TEST_P(ProgramResources, TheFirstIconGroupIsTheDrawnIconInEverySize) {
  EXPECT_GE(ExtractIconExW(path().c_str(), -1, nullptr, nullptr, 0), 1u) << "the shell finds no icon";
  std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> module(
      LoadLibraryExW(path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE), FreeLibrary);
  ASSERT_TRUE(module) << GetLastError();
  std::wstring group_name;
  EnumResourceNamesW(module.get(), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, first_name,
                     reinterpret_cast<LONG_PTR>(&group_name));
  ASSERT_FALSE(group_name.empty()) << "no icon group";
  const std::string group = resource_bytes(module.get(), group_name.c_str(), MAKEINTRESOURCEW(14));
  ASSERT_GE(group.size(), 6u);
  const auto* g = reinterpret_cast<const uint8_t*>(group.data());
  const size_t count = g[4] | g[5] << 8;
  ASSERT_EQ(group.size(), 6 + 14 * count);

  const std::map<int, std::string> drawn = drawn_icon_pictures();
  ASSERT_EQ(drawn.size(), 8u) << DRUVEL_ICON_FILE;
  std::map<int, std::string> carried;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = g + 6 + 14 * i;
    const int size = entry[0] == 0 ? 256 : entry[0];
    const WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
    carried[size] = resource_bytes(module.get(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
    SCOPED_TRACE("size " + std::to_string(size));
    std::string& picture = carried[size];
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(picture.data()), static_cast<DWORD>(picture.size()),
                                          TRUE, 0x00030000, size, size, 0);
    ASSERT_TRUE(icon) << GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_TRUE(carried == drawn) << "the program's icon is not the one dv2_sheets drew";
}

// The version information Explorer's properties show, and Task Manager's name of the process.
TEST_P(ProgramResources, TheVersionInformationNamesTheGameItsMakerAndItsVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path().c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information: error " << GetLastError();
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path().c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(version, DRUVEL_VERSION);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The strings of the first language the information names, as Explorer looks them up.
  struct translation {
    WORD language, code_page;
  }* translations = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
  ASSERT_GE(length, sizeof(translation));
  const auto hex = [](WORD v) {
    std::wstring digits(4, L'0');
    for (int i = 3; i >= 0; --i, v >>= 4) digits[i] = L"0123456789abcdef"[v & 15];
    return digits;
  };
  const std::wstring block = L"\\StringFileInfo\\" + hex(translations->language) + hex(translations->code_page) + L"\\";
  const auto value = [&](const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT characters = 0;
    if (!VerQueryValueW(info.data(), (block + name).c_str(), reinterpret_cast<void**>(&text), &characters) || !text)
      return std::string("(none)");
    return narrow(text);
  };
  EXPECT_EQ(value(L"ProductName"), "Druvel 2");
  EXPECT_EQ(value(L"CompanyName"), "Brackmoor Software");
  EXPECT_EQ(value(L"ProductVersion"), DRUVEL_VERSION);
  EXPECT_EQ(value(L"FileVersion"), DRUVEL_VERSION);
  EXPECT_EQ(value(L"FileDescription"), GetParam().description);
  EXPECT_EQ(value(L"OriginalFilename"), GetParam().file_name);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramResources, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<program_case>& info) {
                           return std::string(info.param.file_name) == "druvel2.exe" ? "main" : "dx";
                         });

}  // namespace
