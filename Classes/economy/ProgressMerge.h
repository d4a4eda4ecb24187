#pragma once

// Puts the player's local progress on top of a newer record of the backend (another device's
// upload), so that neither device's progress is lost. base is the record both grew from: what
// the backend held when the local record last matched it. The changes made locally since base
// are applied to theirs: coins, energy, trophies and counters as the amounts they changed by,
// owned sets and task bits as a union, achievement levels as the higher, the other values
// (gift times, chosen sets, language, identity) as the local one where it changed.

#include <rapidjson/document.h>

// out becomes theirs with the local changes applied (uid and version stay theirs).
void mergeRecordChanges(const rapidjson::Value& theirs, const rapidjson::Value& ours,
                        const rapidjson::Value& base, rapidjson::Document& out);
