#pragma once

// Texts of the "My pets" set (lines of the translation files). The refusals of an import are
// 200 to 208 (photoErrorTextId).
constexpr int kTextPhotoRefusedTitle = 209;    // title of the alert of a refused photo
constexpr int kTextPhotosNeverUploaded = 210;  // settings: the photos stay on the device
constexpr int kTextPhotosNeeded = 211;         // a board of "My pets": "%d more photos"
constexpr int kTextDropPhotosHint = 212;       // "My pets" modes list: how to add photos
