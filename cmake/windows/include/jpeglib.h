// JUCE includes <jpeglib.h> inside a namespace of its own and, built with
// MinGW, expects libjpeg's `boolean` to be declared in that namespace. libjpeg
// declares it itself only while the Windows headers have not (rpcndr.h), and
// JUCE's headers have already included them: so declare it here, with the
// Windows definition, and then read the real header.
#pragma once

typedef unsigned char boolean;
#ifndef HAVE_BOOLEAN
 #define HAVE_BOOLEAN
#endif

#include_next <jpeglib.h>
