// The few members of Unity's engine and of its Input System that the
// package uses, so that Mono compiles the sample and the binding as Unity
// would with the same defines: the Input Manager's Input exists only with
// ENABLE_LEGACY_INPUT_MANAGER, the Input System only with
// ENABLE_INPUT_SYSTEM, as in a project that has only one of them. A frame's
// pointer is what a test puts into UnityEngine.TestInput, its key events
// what it hands OnGUI through Event.current.
namespace UnityEngine
{
    public class Object
    {
        public static void Destroy(Object target) {}
        public static void DontDestroyOnLoad(Object target) {}
    }
    public class GameObject : Object {}
    public class Component : Object
    {
        public GameObject gameObject { get { return null; } }
    }
    public class Behaviour : Component {}
    public class MonoBehaviour : Behaviour {}
    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
        public static Vector2 zero { get { return new Vector2(); } }
        public static bool operator ==(Vector2 a, Vector2 b)
        {
            return a.x == b.x && a.y == b.y;
        }
        public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
        public override bool Equals(object other)
        {
            return other is Vector2 && this == (Vector2)other;
        }
        public override int GetHashCode() { return x.GetHashCode(); }
    }
    public struct Vector3
    {
        public float x, y, z;
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
    }
    public enum RuntimePlatform { WindowsPlayer, WindowsEditor, LinuxPlayer, LinuxEditor }
    public static class Application
    {
        public static RuntimePlatform platform { get { return RuntimePlatform.LinuxPlayer; } }
        // A folder of the test's, not there yet, as on a game's first start.
        public static string persistentDataPath
        {
            get { return System.IO.Path.Combine(System.Environment.CurrentDirectory, "persistent"); }
        }
    }
    public static class Debug
    {
        public static void LogWarning(object message) { System.Console.Error.WriteLine(message); }
    }
    public static class Screen
    {
        public static int height { get { return 600; } }
    }
    public enum RuntimeInitializeLoadType { AfterSceneLoad, BeforeSceneLoad, SubsystemRegistration }
    [System.AttributeUsage(System.AttributeTargets.Method)]
    public class RuntimeInitializeOnLoadMethodAttribute : System.Attribute
    {
        public RuntimeInitializeOnLoadMethodAttribute(RuntimeInitializeLoadType type) { loadType = type; }
        public RuntimeInitializeLoadType loadType { get; private set; }
    }

    public enum KeyCode { None, A, B }
    public enum EventType { KeyDown, KeyUp, Repaint }
    public class Event
    {
        public static Event current;
        public EventType type;
        public KeyCode keyCode;
    }

    public static class TestInput
    {
        public static Vector2 pointer;
        public static bool[] released = new bool[3];
    }
#if ENABLE_LEGACY_INPUT_MANAGER
    public static class Input
    {
        public static bool mousePresent { get { return true; } }
        public static Vector3 mousePosition
        {
            get { return new Vector3 {x = TestInput.pointer.x, y = TestInput.pointer.y}; }
        }
        public static bool GetMouseButtonUp(int button) { return TestInput.released[button]; }
    }
#endif
}

#if ENABLE_INPUT_SYSTEM
namespace UnityEngine.InputSystem.Controls
{
    public class ButtonControl
    {
        readonly System.Func<bool> released;
        public ButtonControl(System.Func<bool> released) { this.released = released; }
        public bool wasReleasedThisFrame { get { return released(); } }
    }
    public class Vector2Control
    {
        public Vector2 ReadValue() { return TestInput.pointer; }
    }
}

namespace UnityEngine.InputSystem
{
    using UnityEngine.InputSystem.Controls;

    public class Mouse
    {
        public static Mouse current { get { return new Mouse(); } }
        public Vector2Control position { get { return new Vector2Control(); } }
        public ButtonControl leftButton { get { return Button(0); } }
        public ButtonControl rightButton { get { return Button(1); } }
        public ButtonControl middleButton { get { return Button(2); } }
        static ButtonControl Button(int i)
        {
            return new ButtonControl(() => TestInput.released[i]);
        }
    }
}
#endif
