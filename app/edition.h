#pragma once
// The edition the program is built as, fixed at build time (TVU_EDITION): the modem edition, or
// the converter edition, whose window caption ends in " - Converters", which has no Cable Detail
// button, shows the JP3 hint with the factory upload's jumper instructions and loads the
// converters' flash code in the factory upload. CMake builds exactly one of edition_modem.cpp and
// edition_converter.cpp.
namespace tvu {

extern const bool kConverterEdition;

}  // namespace tvu
