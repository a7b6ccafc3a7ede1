// The binding's .NET 6 resolver (LibraryResolver, #if NET6_0_OR_GREATER),
// compiled by Mono, which has no NativeLibrary: the two members it uses
// stand in below, NativeLibrary.TryLoad taking every file that exists. The
// test checks where the resolver looks and what it hands on. Prints "ok",
// or the failed checks and exits 1.
//
//   mono csharp_resolver_test.exe <empty folder> <folder with libruvoreviv.so.1>
//                                 <folder with libruvoreviv.so and libruvoreviv.so.1>
using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using RUvoreViv;

namespace System.Runtime.InteropServices
{
    public delegate IntPtr DllImportResolver(string libraryName, Assembly assembly,
                                             DllImportSearchPath? searchPath);

    public static class NativeLibrary
    {
        public static Assembly ResolvedAssembly;
        public static DllImportResolver Resolver;
        public static string Loaded;

        public static void SetDllImportResolver(Assembly assembly, DllImportResolver resolver)
        {
            ResolvedAssembly = assembly;
            Resolver = resolver;
        }

        public static bool TryLoad(string path, out IntPtr handle)
        {
            handle = File.Exists(path) ? new IntPtr(1) : IntPtr.Zero;
            if (handle != IntPtr.Zero) Loaded = path;
            return handle != IntPtr.Zero;
        }
    }
}

static class CSharpResolverTest
{
    static int failures;

    static void Same(object expected, object actual, string what)
    {
        if (Equals(expected, actual)) return;
        Console.Error.WriteLine("FAILED: " + what + ": expected [" + expected +
                                "], got [" + actual + "]");
        ++failures;
    }

    static IntPtr Resolve(string name)
    {
        NativeLibrary.Loaded = null;
        return NativeLibrary.Resolver(name, typeof(HighScores).Assembly, null);
    }

    static int Main(string[] folders)
    {
        string empty = folders[0], versioned = folders[1], both = folders[2];
        DllImportResolver next = (name, assembly, searchPath) => new IntPtr(7);

        LibraryResolver.Register(versioned);
        Same(typeof(HighScores).Assembly, NativeLibrary.ResolvedAssembly,
             "the binding's assembly");
        Same(new IntPtr(1), Resolve("ruvoreviv"), "the library, found");
        Same(Path.Combine(versioned, "libruvoreviv.so.1"), NativeLibrary.Loaded,
             "the kit's file name");
        Same(IntPtr.Zero, Resolve("other"), "another library, to the runtime");
        Same(null, NativeLibrary.Loaded, "another library, not looked for");

        LibraryResolver.Register(both, next);
        Resolve("ruvoreviv");
        Same(Path.Combine(both, "libruvoreviv.so"), NativeLibrary.Loaded,
             "libruvoreviv.so first");
        Same(new IntPtr(7), Resolve("other"), "another library, to next");

        LibraryResolver.Register(empty, next);
        Same(new IntPtr(7), Resolve("ruvoreviv"), "not in the folder: to next");
        LibraryResolver.Register(empty);
        Same(IntPtr.Zero, Resolve("ruvoreviv"), "not in the folder: to the runtime");

        LibraryResolver.Register();
        Resolve("ruvoreviv");
        Same(Path.Combine(AppContext.BaseDirectory, "libruvoreviv.so"),
             NativeLibrary.Loaded, "no folder: beside the game's assemblies");

        if (failures > 0) return 1;
        Console.WriteLine("ok");
        return 0;
    }
}
