// The few members of Unity's engine that the package's sample uses, so that
// Mono can compile the sample against the binding where Unity cannot run.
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
    public struct Vector3
    {
        public float x, y, z;
        public static bool operator ==(Vector3 a, Vector3 b)
        {
            return a.x == b.x && a.y == b.y && a.z == b.z;
        }
        public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }
        public override bool Equals(object other)
        {
            return other is Vector3 && this == (Vector3)other;
        }
        public override int GetHashCode() { return x.GetHashCode(); }
    }
    public enum RuntimePlatform { WindowsPlayer, WindowsEditor, LinuxPlayer, LinuxEditor }
    public static class Application
    {
        public static RuntimePlatform platform { get { return RuntimePlatform.LinuxPlayer; } }
    }
    public static class Input
    {
        public static Vector3 mousePosition { get { return new Vector3(); } }
        public static bool GetMouseButtonUp(int button) { return false; }
    }
    public static class Screen
    {
        public static int height { get { return 0; } }
    }
}
