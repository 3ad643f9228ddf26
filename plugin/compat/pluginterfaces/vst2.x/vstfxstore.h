// The VST2 bank record that JUCE's VST3 wrapper writes in front of the plug-in's
// state when a VST3 build stands in for a VST2 one, and reads back on restore.
// Written for this project from the layout the wrapper relies on: a 160-byte
// big-endian header ("CcnK", size, "FBCh", version, plug-in ID, version code,
// program count, current program, reserved bytes, chunk size) followed by the
// opaque chunk. The wrapper includes this file inside its own namespace, after
// the standard headers, so this file includes none itself (a standard header
// first included here would land inside that namespace).
#pragma once

typedef int VstInt32;

struct fxProgram
{
    VstInt32 chunkMagic;
    VstInt32 byteSize;
    VstInt32 fxMagic;
    VstInt32 version;
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numParams;
    char prgName[28];

    union
    {
        float params[1];
        struct
        {
            VstInt32 size;
            char chunk[1];
        } data;
    } content;
};

struct fxBank
{
    VstInt32 chunkMagic;      // 'CcnK'
    VstInt32 byteSize;        // bytes that follow this field
    VstInt32 fxMagic;         // 'FBCh' for an opaque chunk
    VstInt32 version;         // 1 or 2
    VstInt32 fxID;            // the plug-in's four-character ID
    VstInt32 fxVersion;       // the plug-in's version code
    VstInt32 numPrograms;
    VstInt32 currentProgram;
    char future[124];         // reserved, zero

    union
    {
        fxProgram programs[1];
        struct
        {
            VstInt32 size;    // chunk bytes
            char chunk[1];    // starts at byte 160
        } data;
    } content;
};

static_assert (sizeof (VstInt32) == 4, "the bank header is made of 32-bit fields");
static_assert (offsetof (fxBank, content) == 156, "the chunk size sits at byte 156, the chunk at 160");
// The wrapper writes the first 160 bytes of a zeroed fxBank as the header.
static_assert (sizeof (fxBank) >= 160, "the header the wrapper writes must lie inside the struct");
