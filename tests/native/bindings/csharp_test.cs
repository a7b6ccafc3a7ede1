// The C# binding against the real Linux library, run by Mono in a folder of
// its own: first every export through the raw layer, then the same session
// through HighScores over the table the raw layer left. Prints "ok", or the
// failed checks and exits 1. bindings_session.cmake then reads the table
// this leaves with `ruvoreviv show --json`.
using System;
using System.IO;
using System.Text;
using System.Threading;
using RUvoreViv;

static class CSharpBindingTest
{
    static int failures;

    static void Check(bool ok, string what)
    {
        if (ok) return;
        Console.Error.WriteLine("FAILED: " + what);
        ++failures;
    }

    static void Same<T>(T expected, T actual, string what)
    {
        Check(Equals(expected, actual),
              what + ": expected [" + expected + "], got [" + actual + "]");
    }

    static void Throws<E>(Action action, string what) where E : Exception
    {
        try
        {
            action();
            Check(false, what + ": no " + typeof(E).Name);
        }
        catch (E)
        {
        }
        catch (Exception other)
        {
            Check(false, what + ": " + other.GetType().Name + " instead of " +
                             typeof(E).Name);
        }
    }

    static string Text(IntPtr text)
    {
        return Windows1252.Decode(text, 64);
    }

    static byte[] Bytes(string text)
    {
        return Windows1252.Encode(text);
    }

    // Every export as declared, results read as the header gives them.
    static void RawLayer()
    {
        Same(false, Native.KVVOvoraClear(null), "Clear before Init");
        Same(0u, Native.KVVOvoraVOvoraNumbGet(), "entries before Init");
        Same("", Text(Native.KVVOvoraLastNameGet()), "last name before Init");
        Same("", Text(Native.KVVOvoraNameGet(0, 0)), "name before Init");

        Native.KVVOvoraInit(0, 0, null);
        Same(1u, Native.KVVOvoraVOvoraNumbGet(), "0 entries count as 1");
        Same(1u, Native.KVVOvoraComplNumbGet(), "0 levels count as 1");
        Same("", Text(Native.KVVOvoraNameGet(0, 0)), "no default name");
        Native.KVVOvoraInit(4, 3, Bytes("Nobody"));
        Same(4u, Native.KVVOvoraVOvoraNumbGet(), "VOvoraNumbGet");
        Same(3u, Native.KVVOvoraComplNumbGet(), "ComplNumbGet");
        Same("Nobody", Text(Native.KVVOvoraNameGet(3, 2)), "last entry");
        Same("", Text(Native.KVVOvoraNameGet(4, 0)), "index past the level");
        Same(0, Native.KVVOvoraValGet(0, 3), "level past the table");

        Same(false, Native.KVVOvoraNameSet(4, Bytes("X"), 0), "NameSet out");
        Same(true, Native.KVVOvoraNameSet(0, Bytes("Ann"), 2), "NameSet");
        Same("Ann", Text(Native.KVVOvoraNameGet(0, 2)), "name set");
        Same(true, Native.KVVOvoraClear(Bytes("Nobody")), "Clear");
        Same("Nobody", Text(Native.KVVOvoraNameGet(0, 2)), "name cleared");
        Same("Ann", Text(Native.KVVOvoraLastNameGet()), "Clear keeps it");

        Native.KVVOvoraGameNew(2);
        Native.KVVOvoraGameScoreAdd(40);
        Native.KVVOvoraGameScoreAdd(-50);
        Same(0, Native.KVVOvoraGameScoreGet(), "score clamped at 0");
        Native.KVVOvoraGameScoreAdd(70);
        Native.KVVOvoraMouseEventAdd(0, 0, false);
        Native.KVVOvoraMouseEventAdd(5, 0, true);
        Native.KVVOvoraKeyDownAdd(false);
        Native.KVVOvoraKeyDownAdd(true);
        Same(true, Native.KVVOvoraGameSave(Bytes("Ann")), "GameSave");
        Native.KVVOvoraGameNew(0);
        Same(false, Native.KVVOvoraGameLoad(1, Bytes("Nobody here")),
             "GameLoad of no game");
        Same(0, Native.KVVOvoraGameScoreGet(), "the new game");
        Same(true, Native.KVVOvoraGameLoad(0, Bytes("Ann")), "GameLoad");
        Same(70, Native.KVVOvoraGameScoreGet(), "the loaded game");
        Same(0, Native.KVVOvoraGameEndOk(), "GameEndOk");
        Same(70, Native.KVVOvoraValGet(0, 2), "the placed game");

        // Without RUvoreViv.ini both say so on standard error and open
        // nothing; the session script counts the lines.
        Native.KVVOvoraLook();
        Native.KVVOvoraSend();

        Native.KVVOvoraFInit();
        Same(0u, Native.KVVOvoraComplNumbGet(), "levels after FInit");
        Same("Ann", Text(Native.KVVOvoraLastNameGet()), "last name kept");
    }

    static readonly string[,] Names = {
        {"Zo\u00E9", "Zo\u00E9"},
        {"Stra\u00DFe", "Stra\u00DFe"},
        {"\u20AC 5", "\u20AC 5"},
        {"\u0141ukasz \u4E2D", "?ukasz ?"},
        // A surrogate pair is one character, so one '?'.
        {"a\uD83D\uDE00b", "a?b"},
        {"", ""},
        {"0123456789012345678901234567890123456789",
         "01234567890123456789012345678901"},
        {"0123456789012345678901234567890\u20AC\u20AC",
         "0123456789012345678901234567890\u20AC"},
        // The undefined bytes stand for their control characters, both ways.
        {"\u0081\u008D\u008F\u0090\u009D", "\u0081\u008D\u008F\u0090\u009D"},
        {"\u0080\u009F", "??"},
        {"a\0b", "a"},
    };

    const string HighCharacters =
        "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160" +
        "\u2039\u0152\u017D\u2018\u2019\u201C\u201D\u2022\u2013\u2014" +
        "\u02DC\u2122\u0161\u203A\u0153\u017E\u0178";

    static void Session()
    {
        var scores = new HighScores(4, 3, "Nobody");
        Same(4, scores.EntriesPerLevel, "EntriesPerLevel");
        Same(3, scores.LevelCount, "LevelCount");
        ScoreEntry read = scores.GetEntry(2, 0);
        Same(70, read.Score, "the raw layer's game, read back");
        Same("Ann", read.Name, "its name");
        Same("Ann", scores.LastName, "LastName, read back");
        Same(true, scores.GetEntry(2, 1).IsEmpty, "an empty entry");

        for (int i = 0; i < Names.GetLength(0); ++i)
        {
            Same(true, scores.SetName(0, 0, Names[i, 0]), "SetName " + i);
            Same(Names[i, 1], scores.GetName(0, 0), "name " + i);
            Same(Names[i, 1], scores.LastName, "LastName " + i);
            Same(Names[i, 1], HighScores.StoredName(Names[i, 0]),
                 "StoredName " + i);
        }
        scores.SetName(0, 1, HighCharacters);
        scores.SetName(1, 3, null);
        Same("", scores.GetName(1, 3), "a null name");
        Same("", HighScores.StoredName(null), "StoredName of null");

        // A name read is a copy: it stays while the entry moves down.
        string before = scores.GetName(2, 0);
        scores.NewGame(2);
        scores.AddScore(250);
        scores.AddScore(50);
        scores.AddPointerEvent(10, 10, false);
        scores.AddPointerEvent(20, 10, true);
        scores.AddPointerEvent(20, 30, true);
        scores.AddKeyDown(false);
        scores.AddKeyDown(true);
        Same(300, scores.Score, "Score");
        Same(0, scores.EndGame(), "EndGame at the top");
        Same("Ann", before, "a name read before");
        Same("Ann", scores.GetName(2, 1), "the entry moved down");
        Same(true, scores.SetName(2, 0, "Zo\u00E9 \u00DF \u20AC"), "SetName");

        for (int game = 0; game < 4; ++game)
        {
            scores.NewGame(1);
            scores.AddScore(10);
            Same(0, scores.EndGame(), "a game of 10, ties to the newcomer");
        }
        scores.NewGame(1);
        scores.AddScore(5);
        Same(HighScores.NotPlaced, scores.EndGame(), "a full level beats it");
        Same(4, scores.GetEntries(1).Length, "GetEntries");
        Same(10, scores.GetEntries(1)[3].Score, "GetEntries' last");
        scores.SetName(1, 0, "0123456789012345678901234567890123456789");

        scores.NewGame(0);
        scores.AddScore(9);
        Same(true, scores.SaveGame("Zo\u00E9"), "SaveGame");
        Same(true, File.Exists("RUvoreViv_Zo_.sav"), "the saved game's file");
        scores.NewGame(0);
        Same(true, scores.LoadGame(1, "Zo\u00E9"), "LoadGame");
        Same(9, scores.Score, "the loaded score");
        Same(false, scores.LoadGame(1, "nobody"), "LoadGame of no game");
        Same(0, scores.Score, "the new game instead");

        Action[] outOfRange = {
            () => scores.GetScore(-1, 0), () => scores.GetScore(3, 0),
            () => scores.GetScore(0, -1), () => scores.GetScore(0, 4),
            () => scores.GetName(0, 4), () => scores.GetEntry(3, 0),
            () => scores.GetEntries(-1), () => scores.SetName(0, 4, "x"),
            () => scores.SetName(int.MinValue, 0, "x"),
            () => scores.NewGame(3), () => scores.LoadGame(-1, "x"),
        };
        for (int i = 0; i < outOfRange.Length; ++i)
            Throws<ArgumentOutOfRangeException>(outOfRange[i],
                                                "out of range " + i);
        Same("Nobody", scores.GetName(0, 3), "no change by a refused call");

        Throws<InvalidOperationException>(() => new HighScores(1, 1),
                                          "a second table");
        Exception fromThread = null;
        var other = new Thread(() => {
            try
            {
                scores.GetScore(0, 0);
            }
            catch (Exception e)
            {
                fromThread = e;
            }
        });
        other.Start();
        other.Join();
        Check(fromThread is InvalidOperationException,
              "a call from another thread: " + fromThread);

        scores.OpenLookPage();
        scores.OpenSendPage();

        scores.Dispose();
        scores.Dispose();
        Same(0u, Native.KVVOvoraVOvoraNumbGet(), "Dispose ends the table");
        Throws<ObjectDisposedException>(() => scores.AddScore(1),
                                        "AddScore after Dispose");
        Throws<ObjectDisposedException>(() => { var n = scores.LastName; },
                                        "LastName after Dispose");
    }

    static void Dimensions()
    {
        Throws<ArgumentOutOfRangeException>(() => new HighScores(-1, 1),
                                            "negative entries");
        Throws<ArgumentOutOfRangeException>(() => new HighScores(1, -1),
                                            "negative levels");
        Throws<ArgumentOutOfRangeException>(
            () => new HighScores(100000, 100000), "a table too large");
        using (var scores = new HighScores(4, 3))
        {
            Same("Zo\u00E9 \u00DF \u20AC", scores.GetName(2, 0),
                 "the table again, after a refused one");
        }
    }

    // The folder the game names, outside ASCII and not there yet: the
    // table beside the library is taken into it, the next table reads it
    // back from there with the saved game, and a table without a folder is
    // the one beside the library again. bindings_session.cmake reads the
    // named folder's table too.
    static void DataFolder()
    {
        string folder = Path.Combine(Directory.GetCurrentDirectory(),
                                     "saves", "Zo\u00E9");
        using (var scores = new HighScores(4, 3, "Nobody", folder))
        {
            Same("Zo\u00E9 \u00DF \u20AC", scores.GetName(2, 0),
                 "the table beside the library, taken into the folder");
            scores.SetName(1, 0, "Folder");
            scores.NewGame(1);
            scores.AddScore(12);
            Same(true, scores.SaveGame("Bea"), "SaveGame into the folder");
        }
        Same(true, File.Exists(Path.Combine(folder, "RUvoreViv.sav")),
             "the table in the folder");
        Same(true, File.Exists(Path.Combine(folder, "RUvoreViv_Bea.sav")),
             "the saved game in the folder");
        Same(false, File.Exists("RUvoreViv_Bea.sav"),
             "no saved game beside the library");
        using (var scores = new HighScores(4, 3, null, folder))
        {
            Same("Folder", scores.GetName(1, 0), "the folder's table");
            Same(true, scores.LoadGame(0, "Bea"), "the folder's saved game");
            Same(12, scores.Score, "its score");
        }
        foreach (string none in new[] {null, ""})
            using (var scores = new HighScores(4, 3, null, none))
                Same("01234567890123456789012345678901", scores.GetName(1, 0),
                     "the table beside the library, folder [" + none + "]");
    }

    static int Main()
    {
        RawLayer();
        Session();
        Dimensions();
        DataFolder();
        if (failures > 0) return 1;
        Console.WriteLine("ok");
        return 0;
    }
}
