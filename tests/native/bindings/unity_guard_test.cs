// The binding as compiled with one platform's defines: prints "on" when it
// calls the library, and "off" when it is built without it, after a whole
// session with no library anywhere, every member answering as an empty
// table, with a data folder named or not.
using System;
using RUvoreViv;

static class UnityGuardTest
{
    static int Main()
    {
        if (HighScores.Enabled)
        {
            Console.WriteLine("on");
            return 0;
        }
        bool empty;
        using (var scores = new HighScores(10, 3, "Nobody"))
        {
            scores.NewGame(2);
            scores.AddScore(50);
            scores.AddPointerEvent(1, 2, true);
            scores.AddKeyDown(false);
            scores.OpenLookPage();
            scores.OpenSendPage();
            empty = scores.EndGame() == HighScores.NotPlaced &&
                    scores.Score == 0 && scores.GetScore(2, 0) == 0 &&
                    scores.GetName(2, 0) == "" && scores.LastName == "" &&
                    scores.GetEntries(1).Length == 0 &&
                    scores.LevelCount == 0 && !scores.SetName(1, 0, "Ann") &&
                    !scores.Clear() && !scores.SaveGame("Ann") &&
                    !scores.LoadGame(1, "Ann");
        }
        using (new HighScores(1, 1)) {}
        using (new HighScores(1, 1, null, "saves")) {}
        Console.WriteLine(empty ? "off" : "off, but not empty");
        return 0;
    }
}
