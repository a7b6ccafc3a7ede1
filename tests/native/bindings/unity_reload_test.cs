// Play mode entered again with domain reload off, as Unity does it: the
// statics stay, and the methods marked for SubsystemRegistration run before
// the first scene. A HighScores object the last Play dropped undisposed is
// then ended, and the next one can be made. Prints "ok", or what failed.
using System;
using System.Linq;
using System.Reflection;
using RUvoreViv;
using UnityEngine;

static class UnityReloadTest
{
    static int Main()
    {
        var dropped = new HighScores(2, 2, "Nobody");
        dropped.NewGame(1);
        dropped.AddScore(30);
        dropped.EndGame();

        var atPlay = typeof(HighScores)
            .GetMethods(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic)
            .Where(m => m.GetCustomAttributes(typeof(RuntimeInitializeOnLoadMethodAttribute), false)
                            .Cast<RuntimeInitializeOnLoadMethodAttribute>()
                            .Any(a => a.loadType == RuntimeInitializeLoadType.SubsystemRegistration))
            .ToArray();
        foreach (var method in atPlay) method.Invoke(null, null);

        try
        {
            using (var next = new HighScores(2, 2))
                if (next.GetScore(1, 0) != 30) throw new Exception("the table was not read back");
            var score = dropped.Score;
            throw new Exception("the dropped object still works");
        }
        catch (ObjectDisposedException)
        {
        }
        catch (Exception e)
        {
            Console.WriteLine(atPlay.Length + " methods at SubsystemRegistration: " + e.Message);
            return 1;
        }
        Console.WriteLine("ok");
        return 0;
    }
}
