// Records the program exchanges with documents through the application.
#ifndef OVX_APP_APPRECORDS_H
#define OVX_APP_APPRECORDS_H

// Answer of get_document_replay_construction_info.
struct DEReplayConstructionInfo {
    bool active;  // the document is in replay mode (size above 0)
    int size;
    int index;
    bool cycling;
};

// Argument of replay_construction_process_action.
struct DEReplayConstructionActionInfo {
    int action;  // 0 first, 2 next
    int index;
};

#endif
