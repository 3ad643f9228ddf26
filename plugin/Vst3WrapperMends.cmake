# JUCE 7.0.5's VST3 wrapper trusts the sizes written inside a saved state: a
# damaged or hostile state (a "VstW" header whose length points past the data,
# a bank shorter than its 160-byte header, a negative chunk size, a private-data
# size larger than the state) makes it read outside the host's buffer and can
# crash the host while a session loads. The module is built from a copy of the
# wrapper with those sizes checked; a state that fails a check is handed on
# whole (and then refused by the plug-in as not its own) or ignored, so it
# changes nothing. Everything else in the wrapper is JUCE's, unchanged.

set(_wrapperDir "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
set(_wrapperSource "${_wrapperDir}/juce_VST3_Wrapper.cpp")
set(_mendedSource "${CMAKE_CURRENT_BINARY_DIR}/vst3_wrapper/juce_VST3_Wrapper_mended.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_wrapperSource}")

file(READ "${_wrapperSource}" _wrapper)

function(_mend_wrapper original replacement)
    string(FIND "${_wrapper}" "${original}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "Vst3WrapperMends.cmake: this JUCE's VST3 wrapper differs from 7.0.5's; "
                            "check the state-size mends against it. Missing:\n${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" _mended "${_wrapper}")
    set(_wrapper "${_mended}" PARENT_SCOPE)
endfunction()

# A "VstW" header: at least its 16 bytes, and a header length inside the data.
_mend_wrapper([[
    bool loadVST2VstWBlock (const char* data, int size)
    {
]] [[
    bool loadVST2VstWBlock (const char* data, int size)
    {
        if (size < 16)
            return false;

        const auto claimedHeaderLen = (int32) htonl ((uint32) readUnaligned<int32> (data + 4));

        if (claimedHeaderLen < 8 || claimedHeaderLen > size - 8)
            return false;

]])

# A bank: at least its 160-byte header, and a chunk size between 0 and what is there.
_mend_wrapper([[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
        auto* bank = reinterpret_cast<const Vst2::fxBank*> (data);
]] [[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
        if (size < 160)
            return false;

        auto* bank = reinterpret_cast<const Vst2::fxBank*> (data);
]])
_mend_wrapper([[
        setStateInformation (bank->content.data.chunk,
                             jmin ((int) (size - (bank->content.data.chunk - data)),
                                   (int) htonl ((uint32) bank->content.data.size)));
]] [[
        setStateInformation (bank->content.data.chunk,
                             jlimit (0,
                                     (int) (size - (bank->content.data.chunk - data)),
                                     (int) htonl ((uint32) bank->content.data.size)));
]])

# The plug-in state with JUCE's private data after it: a size of at least 1,
# and a private-data size that fits inside it.
_mend_wrapper([[
    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;
]] [[
    void setStateInformation (const void* data, int sizeAsInt)
    {
        if (data == nullptr || sizeAsInt <= 0)
            return;

        bool unusedState = false;
]])
_mend_wrapper([[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]] [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]])

# The copy lives outside the module folder: its "../utility/..." includes are
# found through the module root on the include path.
string(REPLACE "#include \"../utility/" "#include \"juce_audio_plugin_client/utility/" _wrapper "${_wrapper}")
file(CONFIGURE OUTPUT "${_mendedSource}" CONTENT "${_wrapper}" @ONLY)

# The module compiles the mended copy in place of JUCE's own translation unit.
get_target_property(_clientSources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _clientSources EXCLUDE REGEX "juce_audio_plugin_client_VST3\\.cpp$")
list(APPEND _clientSources "${_mendedSource}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${_clientSources}")
