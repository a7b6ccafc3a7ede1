// RUvoreViv for C#: the high-score library's functions for Unity, Godot with
// .NET, MonoGame and any other .NET Standard 2.0 runtime. One file, C# 7.3,
// no unsafe code and no callbacks, so that Unity's IL2CPP compiles it too.
//
// HighScores is the API: one object for the table's lifetime, C# strings in
// and out, levels and places checked. Native, internal to the assembly, is
// the library as it exports it, with the header's names, argument orders
// and types; only HighScores calls it, past the thread check.
//
// Every call, the object's constructor and Dispose included, must come from
// one thread: the one that made the HighScores object (in Unity, Godot and
// MonoGame the game's main thread). On Windows the library's mouse and
// keyboard hooks run on that thread and share the game in progress with the
// functions without a lock.
//
// Defining RUVOREVIV_DISABLED builds the binding without the library: the
// API is there, HighScores.Enabled is false and every member answers as an
// empty table. In Unity it is defined here for every editor and player the
// package has no library for (macOS, Android, iOS, WebGL, consoles), so
// that such a project still compiles, plays and builds.
#if UNITY_5_3_OR_NEWER && ((UNITY_EDITOR && !UNITY_EDITOR_WIN && !UNITY_EDITOR_LINUX) || (!UNITY_EDITOR && !UNITY_STANDALONE_WIN && !UNITY_STANDALONE_LINUX))
#define RUVOREVIV_DISABLED
#endif
using System;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace RUvoreViv
{
    /// <summary>
    /// The library's exports exactly as include/ruvoreviv.h declares them:
    /// cdecl, one-byte bools, text in as zero-terminated windows-1252 bytes
    /// (null for none), text out as a pointer into the library's memory that
    /// the caller copies at once and never frees. Levels and indexes are
    /// unsigned and answered "out of range" (0, "", false) rather than
    /// refused.
    /// </summary>
    /// <remarks>
    /// "ruvoreviv" finds RUvoreViv.dll on Windows, whose file names ignore
    /// case, and libruvoreviv.so on Linux. Internal, so that every call goes
    /// through HighScores and its thread check.
    /// </remarks>
#if RUVOREVIV_DISABLED
    // Off: the same functions, answering as a library that holds no table.
    internal static class Native
    {
        public const string Library = "ruvoreviv";
        public static void KVVOvoraInit(uint entriesPerLevel, uint levelCount,
                                        byte[] defaultName) {}
        public static void KVVOvoraDataFolderSet(byte[] folder) {}
        public static void KVVOvoraFInit() {}
        public static uint KVVOvoraVOvoraNumbGet() { return 0; }
        public static uint KVVOvoraComplNumbGet() { return 0; }
        public static int KVVOvoraValGet(uint index, uint level) { return 0; }
        public static IntPtr KVVOvoraNameGet(uint index, uint level)
        {
            return IntPtr.Zero;
        }
        public static bool KVVOvoraNameSet(uint index, byte[] name, uint level)
        {
            return false;
        }
        public static IntPtr KVVOvoraLastNameGet() { return IntPtr.Zero; }
        public static bool KVVOvoraClear(byte[] defaultName) { return false; }
        public static void KVVOvoraGameNew(uint level) {}
        public static void KVVOvoraGameScoreAdd(int delta) {}
        public static int KVVOvoraGameScoreGet() { return 0; }
        public static bool KVVOvoraGameSave(byte[] playerName) { return false; }
        public static bool KVVOvoraGameLoad(uint level, byte[] playerName)
        {
            return false;
        }
        public static int KVVOvoraGameEndOk() { return HighScores.NotPlaced; }
        public static void KVVOvoraLook() {}
        public static void KVVOvoraSend() {}
        public static void KVVOvoraMouseEventAdd(int x, int y,
                                                 bool buttonRelease) {}
        public static void KVVOvoraKeyDownAdd(bool repeat) {}
    }
#else
    internal static class Native
    {
        public const string Library = "ruvoreviv";

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraInit(uint entriesPerLevel,
                                               uint levelCount,
                                               byte[] defaultName);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraDataFolderSet(byte[] folder);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraFInit();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern uint KVVOvoraVOvoraNumbGet();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern uint KVVOvoraComplNumbGet();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int KVVOvoraValGet(uint index, uint level);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr KVVOvoraNameGet(uint index, uint level);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool KVVOvoraNameSet(uint index, byte[] name,
                                                  uint level);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr KVVOvoraLastNameGet();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool KVVOvoraClear(byte[] defaultName);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraGameNew(uint level);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraGameScoreAdd(int delta);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int KVVOvoraGameScoreGet();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool KVVOvoraGameSave(byte[] playerName);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        [return: MarshalAs(UnmanagedType.I1)]
        public static extern bool KVVOvoraGameLoad(uint level,
                                                   byte[] playerName);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int KVVOvoraGameEndOk();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraLook();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraSend();

        /// <summary>Linux only: the Windows library has no such export and
        /// counts input through its hooks.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraMouseEventAdd(
            int x, int y, [MarshalAs(UnmanagedType.I1)] bool buttonRelease);

        /// <summary>Linux only, as KVVOvoraMouseEventAdd.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void KVVOvoraKeyDownAdd(
            [MarshalAs(UnmanagedType.I1)] bool repeat);
    }
#endif

    /// <summary>
    /// The library's text: windows-1252, one byte per character, with a table
    /// of its own because Encoding.GetEncoding(1252) is missing from several
    /// runtimes. A character outside windows-1252 becomes '?', and so does a
    /// surrogate pair as a whole. The five bytes windows-1252 leaves undefined
    /// stand for the control characters of the same number, both ways.
    /// </summary>
    public static class Windows1252
    {
        /// <summary>The bytes of a name field: longer names are cut to
        /// it.</summary>
        public const int NameSize = 32;

        // Bytes 0x80 to 0x9F; every other byte is the character of its number.
        static readonly char[] HighControls = {
            '\u20AC', '\u0081', '\u201A', '\u0192', '\u201E', '\u2026',
            '\u2020', '\u2021', '\u02C6', '\u2030', '\u0160', '\u2039',
            '\u0152', '\u008D', '\u017D', '\u008F', '\u0090', '\u2018',
            '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\u009D',
            '\u017E', '\u0178'};

        /// <summary>The byte of one character, '?' when it has
        /// none.</summary>
        public static byte ToByte(char c)
        {
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return (byte)c;
            int found = Array.IndexOf(HighControls, c);
            return found < 0 ? (byte)'?' : (byte)(0x80 + found);
        }

        /// <summary>The character of one byte.</summary>
        public static char ToChar(byte b)
        {
            return b >= 0x80 && b < 0xA0 ? HighControls[b - 0x80] : (char)b;
        }

        /// <summary>
        /// The text as zero-terminated bytes, at most maxBytes of them before
        /// the terminator; null for null. A character '\0' ends the text for
        /// the library, as in C.
        /// </summary>
        public static byte[] Encode(string text, int maxBytes = int.MaxValue)
        {
            if (text == null) return null;
            int length = Math.Min(CountBytes(text), maxBytes);
            var bytes = new byte[length + 1];
            int written = 0;
            for (int i = 0; i < text.Length && written < length; ++i)
            {
                bool pair = char.IsHighSurrogate(text[i]) &&
                            i + 1 < text.Length &&
                            char.IsLowSurrogate(text[i + 1]);
                if (pair)
                {
                    bytes[written++] = (byte)'?';
                    ++i;
                }
                else
                {
                    bytes[written++] = ToByte(text[i]);
                }
            }
            return bytes;
        }

        /// <summary>A name as the library stores it: cut at
        /// <see cref="NameSize"/> bytes.</summary>
        public static byte[] EncodeName(string name)
        {
            return Encode(name, NameSize);
        }

        /// <summary>
        /// Copies the library's zero-terminated text at text, reading no more
        /// than maxBytes; "" for a null pointer.
        /// </summary>
        public static string Decode(IntPtr text, int maxBytes)
        {
            if (text == IntPtr.Zero) return "";
            var chars = new char[maxBytes];
            int length = 0;
            while (length < maxBytes)
            {
                byte b = Marshal.ReadByte(text, length);
                if (b == 0) break;
                chars[length++] = ToChar(b);
            }
            return new string(chars, 0, length);
        }

        /// <summary>Zero-terminated bytes as text, up to the terminator or
        /// the end.</summary>
        public static string Decode(byte[] bytes)
        {
            if (bytes == null) return "";
            var chars = new char[bytes.Length];
            int length = 0;
            while (length < bytes.Length && bytes[length] != 0)
            {
                chars[length] = ToChar(bytes[length]);
                ++length;
            }
            return new string(chars, 0, length);
        }

        static int CountBytes(string text)
        {
            int count = 0;
            for (int i = 0; i < text.Length; ++i)
            {
                if (char.IsHighSurrogate(text[i]) && i + 1 < text.Length &&
                    char.IsLowSurrogate(text[i + 1]))
                    ++i;
                ++count;
            }
            return count;
        }
    }

    /// <summary>
    /// A folder as the library takes it: zero-terminated bytes of the
    /// system's 8-bit text, which is UTF-8 on Linux and the ANSI code page
    /// on Windows (not windows-1252 everywhere, as the names are: the file
    /// system reads these bytes).
    /// </summary>
    internal static class FolderText
    {
        /// <summary>The bytes of folder, null for null.</summary>
        /// <exception cref="ArgumentException">On Windows, a folder with
        /// characters the ANSI code page lacks and no short (8.3) name
        /// without them.</exception>
        public static byte[] Encode(string folder, string parameter)
        {
            if (folder == null) return null;
            if (!HighScores.OnWindows || GetACP() == Utf8CodePage)
                return Terminated(Encoding.UTF8.GetBytes(folder));
            byte[] bytes = Ansi(folder);
            if (bytes != null) return bytes;
            // The short name exists only for a folder that exists; the
            // library would make it anyway. One that cannot be made has
            // none, and is refused below.
            try
            {
                System.IO.Directory.CreateDirectory(folder);
            }
            catch (Exception e) when (e is System.IO.IOException ||
                                      e is UnauthorizedAccessException)
            {
            }
            var shortName = new StringBuilder(MaxPath);
            uint length = GetShortPathNameW(folder, shortName, MaxPath);
            if (length > 0 && length < MaxPath)
                bytes = Ansi(shortName.ToString());
            if (bytes != null) return bytes;
            throw new ArgumentException(
                "holds characters that this system's ANSI code page lacks, " +
                    "and has no short name without them: pass null to keep " +
                    "the files in the default place (" + folder + ")",
                parameter);
        }

        const uint Utf8CodePage = 65001;
        const uint AnsiCodePage = 0;
        const uint NoBestFitChars = 0x400;
        const int MaxPath = 260;

        static byte[] Terminated(byte[] text)
        {
            var bytes = new byte[text.Length + 1];
            Array.Copy(text, bytes, text.Length);
            return bytes;
        }

        // The ANSI bytes of text; null when a character has none (without
        // best fit, which would name another folder).
        static byte[] Ansi(string text)
        {
            if (text.Length == 0) return new byte[1];
            int lossy;
            int size = WideCharToMultiByte(AnsiCodePage, NoBestFitChars, text,
                                           text.Length, null, 0, IntPtr.Zero,
                                           out lossy);
            if (size <= 0 || lossy != 0) return null;
            var bytes = new byte[size + 1];
            WideCharToMultiByte(AnsiCodePage, NoBestFitChars, text, text.Length,
                                bytes, size, IntPtr.Zero, out lossy);
            return bytes;
        }

        [DllImport("kernel32.dll")]
        static extern uint GetACP();

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode)]
        static extern int WideCharToMultiByte(uint codePage, uint flags,
                                              string wide, int wideLength,
                                              byte[] bytes, int size,
                                              IntPtr defaultChar,
                                              out int usedDefaultChar);

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode)]
        static extern uint GetShortPathNameW(string longPath,
                                             StringBuilder shortPath,
                                             uint size);
    }

    /// <summary>One entry of a level's list.</summary>
    public struct ScoreEntry
    {
        /// <summary>0 for the level's best; ranks shown to a player count
        /// from 1.</summary>
        public int Place;
        /// <summary>0 for an empty entry.</summary>
        public int Score;
        public string Name;

        public bool IsEmpty
        {
            get { return Score == 0; }
        }

        public override string ToString()
        {
            return (Place + 1) + ". " + Name + " " + Score;
        }
    }

    /// <summary>
    /// The high-score table from KVVOvoraInit to KVVOvoraFInit: making the
    /// object starts the library, Dispose ends it and writes the table file.
    /// There is one table per process, so one object at a time.
    /// </summary>
    /// <remarks>
    /// <para>Thread rule: make, use and dispose the object on one thread, the
    /// game's main thread (on Windows the thread of the game's window and its
    /// message loop, where the library's input hooks run). Every member
    /// called from another thread throws InvalidOperationException. There is
    /// no finalizer, since it would run on another thread: a game that never
    /// disposes the object still has its table written when the library is
    /// unloaded with the process.</para>
    /// <para>Levels and places count from 0 and must lie below
    /// <see cref="LevelCount"/> and <see cref="EntriesPerLevel"/>; others
    /// throw ArgumentOutOfRangeException. Names are cut at 32 bytes of
    /// windows-1252, one byte per character; a character outside it is stored
    /// as '?' (<see cref="StoredName"/> shows the result).</para>
    /// </remarks>
    public sealed class HighScores : IDisposable
    {
        /// <summary>What <see cref="EndGame"/> returns for a game that every
        /// entry of its level beats.</summary>
        public const int NotPlaced = -1;

        /// <summary>False where the binding was built without the library
        /// (RUVOREVIV_DISABLED, and in Unity every platform the package has
        /// no library for): every member then answers as an empty table and
        /// writes nothing.</summary>
        public static bool Enabled
        {
            get
            {
#if RUVOREVIV_DISABLED
                return false;
#else
                return true;
#endif
            }
        }

        /// <summary>
        /// name as the library stores it and gives it back: cut at 32 bytes
        /// of windows-1252, every character outside windows-1252 as '?', ""
        /// for null. Two names with the same stored name are one name to the
        /// library; show this one to the player before it is kept.
        /// </summary>
        public static string StoredName(string name)
        {
            return Windows1252.Decode(Windows1252.EncodeName(name));
        }

        static HighScores current;
        readonly int thread;
        bool disposed;

        /// <summary>
        /// Starts the library with a table of levelCount levels of
        /// entriesPerLevel entries each (0 counts as 1), every entry empty
        /// and named defaultName, then reads the table file over it, from
        /// the library's default places.
        /// </summary>
        /// <exception cref="ArgumentOutOfRangeException">A negative
        /// dimension, or dimensions too large for the table file or for
        /// memory.</exception>
        /// <exception cref="InvalidOperationException">Another HighScores
        /// object is still in use.</exception>
        public HighScores(int entriesPerLevel, int levelCount,
                          string defaultName = null)
            : this(entriesPerLevel, levelCount, defaultName, null)
        {
        }

        /// <summary>
        /// As the constructor above, with the table file and the saved games
        /// read from and written to dataFolder (made when missing), such as
        /// Unity's Application.persistentDataPath or Godot's
        /// OS.GetUserDataDir(); null or "" for the default places (beside
        /// the library, or the per-user folder where the library's folder
        /// refuses the files). Files found only in the default places are
        /// read once and saved into dataFolder. A folder too long for the
        /// library's paths of 259 characters counts as none.
        /// </summary>
        /// <exception cref="ArgumentException">On Windows, a dataFolder with
        /// characters the system's ANSI code page lacks, in which the
        /// library cannot be told it, and no short (8.3) name without
        /// them.</exception>
        /// <exception cref="ArgumentOutOfRangeException">A negative
        /// dimension, or dimensions too large for the table file or for
        /// memory.</exception>
        /// <exception cref="InvalidOperationException">Another HighScores
        /// object is still in use.</exception>
        public HighScores(int entriesPerLevel, int levelCount,
                          string defaultName, string dataFolder)
        {
            if (entriesPerLevel < 0)
                throw new ArgumentOutOfRangeException(
                    "entriesPerLevel", entriesPerLevel, "is negative");
            if (levelCount < 0)
                throw new ArgumentOutOfRangeException("levelCount", levelCount,
                                                      "is negative");
            if (current != null)
                throw new InvalidOperationException(
                    "The library holds one table per process, and another " +
                    "HighScores object still holds it: call its Dispose() " +
                    "first (a dropped object holds it until then).");
            // Always set: the library keeps the folder of the last table.
            // Off, nothing is written, so no folder is made either.
            Native.KVVOvoraDataFolderSet(
                Enabled ? FolderText.Encode(dataFolder, "dataFolder") : null);
            Native.KVVOvoraInit((uint)entriesPerLevel, (uint)levelCount,
                                Windows1252.EncodeName(defaultName));
            if (Enabled && Native.KVVOvoraVOvoraNumbGet() == 0)
            {
                Native.KVVOvoraFInit();
                throw new ArgumentOutOfRangeException(
                    "entriesPerLevel",
                    "entriesPerLevel x levelCount is too large for the table " +
                        "file or for memory");
            }
            thread = Thread.CurrentThread.ManagedThreadId;
            current = this;
        }

        /// <summary>Entries in each level's list.</summary>
        public int EntriesPerLevel
        {
            get
            {
                CheckUsable();
                return (int)Native.KVVOvoraVOvoraNumbGet();
            }
        }

        /// <summary>Number of levels.</summary>
        public int LevelCount
        {
            get
            {
                CheckUsable();
                return (int)Native.KVVOvoraComplNumbGet();
            }
        }

        /// <summary>The name the next placed game is entered under: the
        /// user's login name until a stored or set one replaces it.</summary>
        public string LastName
        {
            get
            {
                CheckUsable();
                return Windows1252.Decode(Native.KVVOvoraLastNameGet(),
                                          Windows1252.NameSize);
            }
        }

        /// <summary>The score at place of level; 0 for an empty
        /// entry.</summary>
        public int GetScore(int level, int place)
        {
            CheckPlace(level, place);
            return Native.KVVOvoraValGet((uint)place, (uint)level);
        }

        /// <summary>The name at place of level, copied: it stays as it is
        /// when the table changes.</summary>
        public string GetName(int level, int place)
        {
            CheckPlace(level, place);
            return Windows1252.Decode(
                Native.KVVOvoraNameGet((uint)place, (uint)level),
                Windows1252.NameSize);
        }

        public ScoreEntry GetEntry(int level, int place)
        {
            return new ScoreEntry {Place = place,
                                   Score = GetScore(level, place),
                                   Name = GetName(level, place)};
        }

        /// <summary>The whole list of level, best first, empty entries
        /// included.</summary>
        public ScoreEntry[] GetEntries(int level)
        {
            CheckLevel(level);
            var entries = new ScoreEntry[EntriesPerLevel];
            for (int place = 0; place < entries.Length; ++place)
                entries[place] = GetEntry(level, place);
            return entries;
        }

        /// <summary>
        /// Renames the entry at place of level and makes name the last name
        /// (null: empty), then writes the table file. False when the file
        /// could not be written; the table in memory keeps the name.
        /// </summary>
        public bool SetName(int level, int place, string name)
        {
            CheckPlace(level, place);
            return Native.KVVOvoraNameSet(
                (uint)place, Windows1252.EncodeName(name), (uint)level);
        }

        /// <summary>Empties every entry of every level, naming them
        /// defaultName, keeps the last name and writes the table file; false
        /// when the file could not be written.</summary>
        public bool Clear(string defaultName = null)
        {
            CheckUsable();
            return Native.KVVOvoraClear(Windows1252.EncodeName(defaultName));
        }

        /// <summary>Starts a new game of level with a score of 0.</summary>
        public void NewGame(int level)
        {
            CheckLevel(level);
            Native.KVVOvoraGameNew((uint)level);
        }

        /// <summary>Adds delta (which may be negative) to the game's score; a
        /// sum below 1, or one past int.MaxValue, becomes 0.</summary>
        public void AddScore(int delta)
        {
            CheckUsable();
            Native.KVVOvoraGameScoreAdd(delta);
        }

        /// <summary>The game's score, never negative.</summary>
        public int Score
        {
            get
            {
                CheckUsable();
                return Native.KVVOvoraGameScoreGet();
            }
        }

        /// <summary>
        /// Saves the game in progress as RUvoreViv_&lt;playerName&gt;.sav
        /// where the table file is, every character but an ASCII letter or digit
        /// written as '_' (null or "": RUvoreViv_null.sav). False when the file
        /// could not be written.
        /// </summary>
        public bool SaveGame(string playerName)
        {
            CheckUsable();
            return Native.KVVOvoraGameSave(Windows1252.Encode(playerName));
        }

        /// <summary>Restores the game saved under playerName and returns
        /// true; without one, starts a new game of level and returns
        /// false.</summary>
        public bool LoadGame(int level, string playerName)
        {
            CheckLevel(level);
            return Native.KVVOvoraGameLoad((uint)level,
                                           Windows1252.Encode(playerName));
        }

        /// <summary>
        /// Ends the game: enters it under <see cref="LastName"/> into its
        /// level's list by score (a tie goes to the newcomer) and writes the
        /// table file. Returns its place, 0 for the best, or
        /// <see cref="NotPlaced"/>. The game stays as it is: call
        /// <see cref="NewGame"/> for the next one, and <see cref="SetName"/>
        /// at the returned place to let the player type a name.
        /// </summary>
        public int EndGame()
        {
            CheckUsable();
            return Native.KVVOvoraGameEndOk();
        }

        /// <summary>Opens the page that invites the player to the game
        /// portal, in the default browser.</summary>
        public void OpenLookPage()
        {
            CheckUsable();
            Native.KVVOvoraLook();
        }

        /// <summary>Opens the page that sends the results to the portal, or
        /// the one that asks the player to play first.</summary>
        public void OpenSendPage()
        {
            CheckUsable();
            Native.KVVOvoraSend();
        }

        /// <summary>
        /// Hands the library a pointer motion or button event at (x, y) in
        /// screen coordinates; buttonRelease for the release of the left,
        /// right or middle button. On Linux call it for every such event; on
        /// Windows it does nothing, as the library's hooks count
        /// input there.
        /// </summary>
        public void AddPointerEvent(int x, int y, bool buttonRelease)
        {
            CheckUsable();
            if (!OnWindows) Native.KVVOvoraMouseEventAdd(x, y, buttonRelease);
        }

        /// <summary>Hands the library a key press; repeat when it repeats a
        /// held key. On Windows it does nothing, as
        /// <see cref="AddPointerEvent"/>.</summary>
        public void AddKeyDown(bool repeat)
        {
            CheckUsable();
            if (!OnWindows) Native.KVVOvoraKeyDownAdd(repeat);
        }

        /// <summary>Ends the library's use: writes the table file and
        /// releases the table. A second call does nothing.</summary>
        public void Dispose()
        {
            if (disposed) return;
            CheckThread();
            disposed = true;
            current = null;
            Native.KVVOvoraFInit();
        }

#if UNITY_5_3_OR_NEWER
        // With domain reload off, statics outlive Play mode: a table that the
        // last Play left open would refuse every later HighScores until the
        // editor restarts. Each Play starts with it written and ended.
        [UnityEngine.RuntimeInitializeOnLoadMethod(
            UnityEngine.RuntimeInitializeLoadType.SubsystemRegistration)]
        static void EndTableLeftOpen()
        {
            if (current == null) return;
            current.disposed = true;
            current = null;
            Native.KVVOvoraFInit();
        }
#endif

        internal static bool OnWindows
        {
            get
            {
                return Environment.OSVersion.Platform == PlatformID.Win32NT;
            }
        }

        void CheckThread()
        {
            if (Thread.CurrentThread.ManagedThreadId != thread)
                throw new InvalidOperationException(
                    "RUvoreViv is called from one thread only: the one that " +
                    "made the HighScores object.");
        }

        void CheckUsable()
        {
            if (disposed) throw new ObjectDisposedException("HighScores");
            CheckThread();
        }

        void CheckLevel(int level)
        {
            CheckUsable();
            if (!Enabled) return;
            if ((uint)level >= Native.KVVOvoraComplNumbGet())
                throw new ArgumentOutOfRangeException(
                    "level", level,
                    "lies outside 0 to LevelCount - 1 (" +
                        Native.KVVOvoraComplNumbGet() + " levels)");
        }

        void CheckPlace(int level, int place)
        {
            CheckLevel(level);
            if (!Enabled) return;
            if ((uint)place >= Native.KVVOvoraVOvoraNumbGet())
                throw new ArgumentOutOfRangeException(
                    "place", place,
                    "lies outside 0 to EntriesPerLevel - 1 (" +
                        Native.KVVOvoraVOvoraNumbGet() + " entries)");
        }
    }

#if NET6_0_OR_GREATER
    /// <summary>
    /// .NET 6 and later (Godot with .NET): where this assembly finds the
    /// library. Call <see cref="Register"/> once, before the first
    /// HighScores.
    /// </summary>
    public static class LibraryResolver
    {
        /// <summary>
        /// Makes this assembly load the library from folder (null: the folder
        /// of the game's assemblies), as RUvoreViv.dll on Windows and
        /// libruvoreviv.so or libruvoreviv.so.1 on Linux. Every other library,
        /// and this one when it is not there, goes to next, or to the
        /// runtime's own search without one. .NET takes one resolver per
        /// assembly and throws InvalidOperationException for a second: a game
        /// with a resolver of its own for this assembly passes it as next
        /// instead of setting it.
        /// </summary>
        public static void Register(
            string folder = null,
            System.Runtime.InteropServices.DllImportResolver next = null)
        {
            string directory = folder ?? AppContext.BaseDirectory;
            NativeLibrary.SetDllImportResolver(
                typeof(LibraryResolver).Assembly,
                (name, assembly, searchPath) => {
                    IntPtr handle;
                    if (name == Native.Library)
                        foreach (string file in FileNames)
                            if (NativeLibrary.TryLoad(
                                    System.IO.Path.Combine(directory, file),
                                    out handle))
                                return handle;
                    return next != null ? next(name, assembly, searchPath)
                                        : IntPtr.Zero;
                });
        }

        static string[] FileNames
        {
            get
            {
                return HighScores.OnWindows
                           ? new[] {"RUvoreViv.dll"}
                           : new[] {"libruvoreviv.so", "libruvoreviv.so.1"};
            }
        }
    }
#endif
}
