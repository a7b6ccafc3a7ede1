// Keeps RUvoreViv's table for the whole game: put it on a GameObject of the
// first scene. It makes the HighScores object in Awake and disposes it in
// OnDestroy, and every call runs on the main thread, as the library needs.
using RUvoreViv;
using UnityEngine;

public class HighScoresSample : MonoBehaviour
{
    public int entriesPerLevel = 10;
    public int levelCount = 3;
    public string defaultName = "Nobody";

    static HighScoresSample instance;
    HighScores scores;
    int level;
    Vector3 lastPointer;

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
        scores = new HighScores(entriesPerLevel, levelCount, defaultName);
    }

    void OnDestroy()
    {
        if (instance != this) return;
        scores.Dispose();
        instance = null;
    }

    // Windows counts the player's mouse through the library's hooks; on
    // Linux the game hands it the pointer, in screen coordinates.
    void Update()
    {
        if (Application.platform != RuntimePlatform.LinuxPlayer &&
            Application.platform != RuntimePlatform.LinuxEditor)
            return;
        Vector3 pointer = Input.mousePosition;
        int x = (int)pointer.x;
        int y = Screen.height - (int)pointer.y;
        if (pointer != lastPointer) scores.AddPointerEvent(x, y, false);
        lastPointer = pointer;
        for (int button = 0; button < 3; ++button)
            if (Input.GetMouseButtonUp(button))
                scores.AddPointerEvent(x, y, true);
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
