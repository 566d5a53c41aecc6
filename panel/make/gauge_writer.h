// A gauge library made from a description: the kit template's bytes with its
// records filled in, the builder's pictures added as bitmap resources and a
// version block naming the gauge, in a resource section of its own, and the
// headers and checksum made to agree. The same description, pictures and
// template always give the same bytes, in both hosts.
//
// Freestanding: the made library is allocated through makeArray; the caller
// frees it with releaseMemory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/make/gauge_pictures.h"

namespace panel::gaugekit {

// Judges one picture's file: a BMP of 8 bits a pixel with a 256-entry colour
// table, rows bottom-up right after the table, as a bitmap resource must be.
// `why` gets "DESCRIPTION, line N: the picture NAME ..." on refusal.
bool judgePicture(const char* path, const PictureName& name, const uint8_t* file, size_t length, Dib& out, Text& why);

// What the pictures decide: every mouse area starts inside the gauge (the
// background), and a drag over the background's height has one to count by.
bool checkAgainstPictures(const char* path, const GaugeDescription& d, const GaugePictures& p, Text& why);

// The made library's bytes, `moduleName` its export directory's name (the
// file name it is written as). False with a sentence naming `templatePath`
// when the template is not the kit's, or with "there is no memory".
bool writeGauge(const uint8_t* kit, size_t kitLength, const char* templatePath, const GaugeDescription& d,
                const GaugePictures& p, const char* moduleName, uint8_t*& out, size_t& outLength, Text& why);

}  // namespace panel::gaugekit
