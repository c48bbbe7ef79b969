#pragma once

// Where the links of the main window lead.
inline constexpr const char* kHomePageUrl = "https://www.example.org/orvellis/";
inline constexpr const char* kSupportMailAddress = "orvellis-support@example.org";
