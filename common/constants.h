// Capacities and the missing value shared by every subsystem.
#pragma once

inline constexpr int maxser = 3001;   // columns of every series matrix; row maxser of iyrtab is the totals row's limit
inline constexpr int maxyrs = 9001;   // rows of every series matrix, length of every per-year vector
inline constexpr float rmiss = -999.0f;  // missing value, recognised by exact comparison

// The version label shown in the banner and built into the report-file name.
inline constexpr const char* version_label = "Tarvenhold_Single_QLDX";
