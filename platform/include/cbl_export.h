// Marks a function as an entry that other programs find by name.
#pragma once
#define CBL_ENTRY extern "C" __attribute__((visibility("default")))
