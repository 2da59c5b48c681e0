#pragma once
// The 32 custom event types of the interface, registered once at program start with
// QEvent::registerEventType in this order (so the first holds the highest free number). The
// canvas owns the first and the last two; the other 29 drive the interface state machine. Only
// their distinctness matters.

struct RegisteredEventTypes
{
    int viewAutoScroll;
    int cancelTask;
    int addOfflineFixtures;
    int addOnlineFixtures;
    int finishOnlineFixtures;
    int associateString;
    int editTopology;
    int finishEditTopology;
    int enterMirelMode;
    int exitMirelMode;
    int startColourPicker;
    int finishColourPicker;
    int startRecordPreset;
    int finishRecordPreset;
    int enterSpectrelMode;
    int exitSpectrelMode;
    int startDrawArray;
    int startGridArray;
    int finishDrawArray;
    int gridArrayShape;
    int circleArrayShape;
    int radialArrayShape;
    int projectSaveStarted;
    int projectSaveFinished;
    int projectCloseStarted;
    int projectCloseFinished;
    int projectImportStarted;
    int projectImportFinished;
    int projectExportStarted;
    int projectExportFinished;
    int graphicsSceneEnter;
    int graphicsSceneLeave;
};

// Registers the types on the first call; every later call returns the same values.
const RegisteredEventTypes &registeredEventTypes();
