# JUCE 7.0.5's Linux message queue gives its room back after every message it
# delivers and grows again, with malloc, when the next burst arrives. Posting
# happens on the audio thread too (an AsyncUpdater triggered there, as the
# editor's parameter attachments do when a host automates a parameter), so the
# audio thread allocated. juce-events-linux-messaging.patch keeps room for many
# messages. The module is compiled from a copy of juce_events with that file
# mended; every JUCE build of the project (the plug-in's and the hosting one)
# uses it.

include(JucePatches.cmake)

set(_eventsRoot "${CMAKE_CURRENT_BINARY_DIR}/juce_events_mended")
file(REMOVE_RECURSE "${_eventsRoot}")
# The whole module, so that the copy's translation unit finds its own files.
file(COPY "${JUCE_MODULES_DIR}/juce_events" DESTINATION "${_eventsRoot}")
marrowtide_patch_juce_copy("${_eventsRoot}"
    FILES "juce_events/native/juce_linux_Messaging.cpp"
    PATCHES "${CMAKE_CURRENT_SOURCE_DIR}/juce-events-linux-messaging.patch")
marrowtide_replace_juce_unit(juce_events juce_events.cpp "${_eventsRoot}/juce_events/juce_events.cpp")
