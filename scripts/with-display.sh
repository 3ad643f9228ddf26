#!/usr/bin/env bash
# Runs a command on a virtual X display that looks like a desktop to JUCE.
#
# Without a window manager the server has never seen atoms such as WM_STATE.
# JUCE looks several of them up "only if they exist" and then passes the empty
# result back to the server when a window goes on the desktop, which aborts the
# process with BadAtom. A window manager would have made them; here we intern
# them once, and -noreset keeps them alive between test processes.
set -euo pipefail

if [ -z "${MARROWTIDE_IN_XVFB:-}" ]; then
    export MARROWTIDE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

for atom in WM_STATE WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_CHANGE_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN \
            _NET_WM_PID _NET_WM_PING _NET_WM_ICON _NET_WM_NAME _NET_FRAME_EXTENTS \
            _NET_ACTIVE_WINDOW _NET_SUPPORTED _MOTIF_WM_HINTS XdndAware; do
    xprop -root -f "_MARROWTIDE_ATOMS" 32a -set "_MARROWTIDE_ATOMS" "$atom"
done
exec "$@"
