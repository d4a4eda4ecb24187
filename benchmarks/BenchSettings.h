#pragma once

// The build settings the backend benchmarks sign with (never the development file's keys).

#include "framework/BuildSettings.h"

inline BuildSettings benchSettings() {
    BuildSettings s;
    s.appSecretKey = "8a7b6c5d4e3f20118a7b6c5d4e3f2011";
    s.xorKey = "0102030405060708";
    s.apiUrl = "http://127.0.0.1:8765/v3";
    s.apiKey = "fedcba9876543210fedcba9876543210";
    s.appId = 3;
    s.storeType = 1;
    s.releaseVersion = "1.2";
    return s;
}
