// Plays the package's sample as Unity would on Linux, against the real
// library: Awake, one frame of pointer input (moved, the left button
// released) through whichever input backend it was compiled for, key
// events through OnGUI (two of them repeats), a game, OnDestroy. Prints "ok"; unity_package.cmake reads
// what the library counted from the table it leaves.
using System;
using System.Reflection;
using UnityEngine;

static class UnitySampleTest
{
    static void Call(object target, string method)
    {
        target.GetType()
            .GetMethod(method, BindingFlags.Instance | BindingFlags.NonPublic)
            .Invoke(target, null);
    }

    static int Main()
    {
        var sample = new HighScoresSample();
        Call(sample, "Awake");
        sample.StartGame(1);
        TestInput.pointer = new Vector2(40, 30);
        TestInput.released[0] = true;
        Call(sample, "Update");
        // A held, two repeats, B tapped, A pressed again after its release.
        var keys = new[] {
            EventType.KeyDown, EventType.KeyDown, EventType.KeyDown,
            EventType.KeyDown, EventType.KeyUp, EventType.KeyUp,
            EventType.Repaint, EventType.KeyDown};
        var codes = new[] {
            KeyCode.A, KeyCode.A, KeyCode.A, KeyCode.B, KeyCode.B, KeyCode.A,
            KeyCode.None, KeyCode.A};
        for (int i = 0; i < keys.Length; ++i)
        {
            Event.current = new Event {type = keys[i], keyCode = codes[i]};
            Call(sample, "OnGUI");
        }
        sample.AddPoints(50);
        int place = sample.FinishGame("Ann");
        Call(sample, "OnDestroy");
        if (place != 0) return 1;
        Console.WriteLine("ok");
        return 0;
    }
}
