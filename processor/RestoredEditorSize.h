#pragma once

/** What a state restore asks of an open editor.

    After a restore the processor wants the open editor at the restored height
    (the default height when the state carries none). An editor that derives
    from this class sizes itself by its own rule (its aspect ratio for the
    current size setting) and keeps whatever that rule stores; an editor that
    doesn't is given the new height at its present aspect ratio.

    Always called on the message thread, with a height above 0.
*/
class RestoredEditorSize
{
public:
    virtual ~RestoredEditorSize() = default;

    virtual void applyRestoredHeight (int height) = 0;
};
