// Keeps RUvoreViv's table for the whole game: put it on a GameObject of the
// first scene. It makes the HighScores object in Awake and disposes it in
// OnDestroy, and every call runs on the main thread, as the library needs.
// The table and the saved games live in Application.persistentDataPath,
// the player's own folder for this game, not beside the plugin (in the
// editor a package cache folder, in a player one every user shares).
// It reads the pointer through the Input System or the Input Manager,
// whichever the project has on (Project Settings > Player > Active Input
// Handling), and the keys through the GUI's events.
using System;
using System.Collections.Generic;
using RUvoreViv;
using UnityEngine;
#if ENABLE_INPUT_SYSTEM
using UnityEngine.InputSystem;
using UnityEngine.InputSystem.Controls;
#endif

public class HighScoresSample : MonoBehaviour
{
    public int entriesPerLevel = 10;
    public int levelCount = 3;
    public string defaultName = "Nobody";

    static HighScoresSample instance;
    HighScores scores;
    int level;
    Vector2 lastPointer;
    readonly HashSet<KeyCode> keysHeld = new HashSet<KeyCode>();

    void Awake()
    {
        // One table per process: a second copy of this object (the first
        // scene loaded again) leaves it to the first.
        if (instance != null)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject);
        try
        {
            scores = new HighScores(entriesPerLevel, levelCount, defaultName,
                                    Application.persistentDataPath);
        }
        catch (ArgumentException e) when (e.ParamName == "dataFolder")
        {
            // Windows, a user folder the library cannot be told in the ANSI
            // code page: the library's default places still keep the table.
            Debug.LogWarning(e.Message);
            scores = new HighScores(entriesPerLevel, levelCount, defaultName);
        }
    }

    void OnDestroy()
    {
        if (instance != this) return;
        scores.Dispose();
        instance = null;
    }

    static bool OnLinux
    {
        get
        {
            return Application.platform == RuntimePlatform.LinuxPlayer ||
                   Application.platform == RuntimePlatform.LinuxEditor;
        }
    }

    // Windows counts the player's input through the library's hooks; on
    // Linux the game hands it the pointer, in screen coordinates, and its
    // button releases.
    void Update()
    {
        Vector2 pointer;
        int releases;
        if (scores == null || !OnLinux || !ReadPointer(out pointer, out releases))
            return;
        int x = (int)pointer.x;
        int y = Screen.height - (int)pointer.y;
        if (pointer != lastPointer) scores.AddPointerEvent(x, y, false);
        lastPointer = pointer;
        for (int i = 0; i < releases; ++i) scores.AddPointerEvent(x, y, true);
    }

    // ... and every key press, telling the system's auto-repeats of a held
    // key from first presses, which the library counts apart. Neither input
    // backend reports repeats; the GUI's key events, which come with both,
    // do.
    void OnGUI()
    {
        Event e = Event.current;
        if (scores == null || !OnLinux || e.keyCode == KeyCode.None) return;
        if (e.type == EventType.KeyDown)
            scores.AddKeyDown(!keysHeld.Add(e.keyCode));
        else if (e.type == EventType.KeyUp)
            keysHeld.Remove(e.keyCode);
    }

    // The pointer and the buttons released in this frame; false without a
    // mouse, or without an input backend.
    static bool ReadPointer(out Vector2 pointer, out int releases)
    {
        pointer = Vector2.zero;
        releases = 0;
#if ENABLE_INPUT_SYSTEM
        Mouse mouse = Mouse.current;
        if (mouse == null) return false;
        pointer = mouse.position.ReadValue();
        ButtonControl[] buttons = {mouse.leftButton, mouse.rightButton,
                                   mouse.middleButton};
        foreach (ButtonControl button in buttons)
            if (button.wasReleasedThisFrame) ++releases;
        return true;
#elif ENABLE_LEGACY_INPUT_MANAGER
        if (!Input.mousePresent) return false;
        pointer = Input.mousePosition;
        for (int button = 0; button < 3; ++button)
            if (Input.GetMouseButtonUp(button)) ++releases;
        return true;
#else
        return false;
#endif
    }

    public void StartGame(int newLevel)
    {
        level = newLevel;
        scores.NewGame(level);
    }

    public void AddPoints(int points)
    {
        scores.AddScore(points);
    }

    // Enters the game into its level's list; the place, or -1.
    public int FinishGame(string playerName)
    {
        int place = scores.EndGame();
        if (place != HighScores.NotPlaced && !string.IsNullOrEmpty(playerName))
            scores.SetName(level, place, playerName);
        return place;
    }

    public ScoreEntry[] List(int ofLevel)
    {
        return scores.GetEntries(ofLevel);
    }

    public void SendScores()
    {
        scores.OpenSendPage();
    }
}
