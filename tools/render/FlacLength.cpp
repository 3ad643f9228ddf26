/*
 * Decodes a FLAC file once with libFLAC's file decoder. The callbacks write into the FlacLength
 * passed as client data: the metadata callback records the STREAMINFO sample count, and each
 * decoded frame moves heldFrames out to that frame's end. Decode errors are ignored. If the
 * decoder cannot be created or opened, the result still comes back, with decoded left false.
 */
#include "FlacLength.h"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <memory>

namespace
{
    FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const[], void* clientData)
    {
        // The decoder numbers every frame by its first sample, whatever the stream wrote.
        auto& length = *static_cast<FlacLength*> (clientData);
        // A frame that starts at sample 4096 with a blocksize of 4096 ends at 8192. Taking the
        // maximum keeps the furthest end seen.
        const auto end = (juce::int64) (frame->header.number.sample_number + frame->header.blocksize);
        length.heldFrames = std::max (length.heldFrames, end);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
    {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<FlacLength*> (clientData)->claimedFrames = metadata->data.stream_info.total_samples;
    }

    // A damaged frame is skipped: only frames that decode whole count.
    void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
}

FlacLength measureFlacLength (const juce::File& file)
{
    FlacLength length;
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                  FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        return length;

    // Only the sample count matters: the decoded sound's checksum is not worked out.
    FLAC__stream_decoder_set_md5_checking (decoder.get(), false);
    if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(),
                                        onFrame, onMetadata, onError, &length)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return length;

    // The file counts as decoded if processing returns true or the decoder has reached end of
    // stream. A stream that stops partway leaves decoded false, but heldFrames still counts the
    // frames before the stop.
    length.decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get()) != 0
                     || FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
    FLAC__stream_decoder_finish (decoder.get());
    return length;
}
