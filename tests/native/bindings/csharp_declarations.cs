// The C# binding's raw layer against the public header, so that neither can
// change without the other: every function the header declares is one
// DllImport of RUvoreViv.Native (internal to the binding's assembly) and the other way round, with the same name,
// parameter names and types in the same order, cdecl, from "ruvoreviv", and
// a one-byte bool wherever the header has a bool. Prints "ok", or every
// difference and exits 1.
//
//   mono csharp_declarations.exe <include/ruvoreviv.h>
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;

static class CSharpDeclarationsTest
{
    static readonly List<string> differences = new List<string>();

    static void Differ(string what)
    {
        differences.Add(what);
    }

    // The C# type that stands for a C type, as a parameter and as a result.
    static Type Expected(string cType, bool result)
    {
        switch (cType)
        {
            case "void": return typeof(void);
            case "uint32_t": return typeof(uint);
            case "int32_t": return typeof(int);
            case "bool": return typeof(bool);
            case "const char*": return result ? typeof(IntPtr) : typeof(byte[]);
            default: return null;
        }
    }

    static string Normal(string text)
    {
        text = Regex.Replace(text.Trim(), @"\s+", " ");
        return Regex.Replace(text, @"\s*\*\s*", "* ").Trim();
    }

    static void CheckMarshal(string where, string cType,
                             ICustomAttributeProvider provider)
    {
        var marshal = provider.GetCustomAttributes(typeof(MarshalAsAttribute),
                                                   false)
                          .Cast<MarshalAsAttribute>()
                          .FirstOrDefault();
        bool oneByte = marshal != null && marshal.Value == UnmanagedType.I1;
        if (cType == "bool" && !oneByte)
            Differ(where + ": a bool without MarshalAs(UnmanagedType.I1)");
        if (cType != "bool" && marshal != null)
            Differ(where + ": MarshalAs on a " + cType);
    }

    static void CheckFunction(string cResult, string name, string cParameters,
                              MethodInfo method)
    {
        var import = method.GetCustomAttributes(typeof(DllImportAttribute), false)
                         .Cast<DllImportAttribute>()
                         .FirstOrDefault();
        if (import == null)
        {
            Differ(name + ": not a DllImport");
            return;
        }
        if (import.Value != "ruvoreviv")
            Differ(name + ": imported from " + import.Value);
        if (import.CallingConvention != CallingConvention.Cdecl)
            Differ(name + ": " + import.CallingConvention + ", not Cdecl");
        if (import.EntryPoint != null && import.EntryPoint != name)
            Differ(name + ": entry point " + import.EntryPoint);

        if (method.ReturnType != Expected(cResult, true))
            Differ(name + ": returns " + method.ReturnType + " for " + cResult);
        CheckMarshal(name + " result", cResult, method.ReturnParameter);

        var cList = cParameters.Trim() == "void"
                        ? new string[0]
                        : cParameters.Split(',');
        var parameters = method.GetParameters();
        if (parameters.Length != cList.Length)
        {
            Differ(name + ": " + parameters.Length + " parameters, the header " +
                   cList.Length);
            return;
        }
        for (int i = 0; i < cList.Length; ++i)
        {
            var parts = Regex.Match(Normal(cList[i]), @"^(.*?)\s*(\w+)$");
            string cType = parts.Groups[1].Value.Trim();
            string cName = parts.Groups[2].Value;
            string where = name + " parameter " + i + " (" + cName + ")";
            if (parameters[i].Name != cName)
                Differ(where + ": named " + parameters[i].Name);
            if (parameters[i].ParameterType != Expected(cType, false))
                Differ(where + ": " + parameters[i].ParameterType + " for " +
                       cType);
            CheckMarshal(where, cType, parameters[i]);
        }
    }

    static int Main(string[] arguments)
    {
        string header = File.ReadAllText(arguments[0]);
        var declarations = Regex.Matches(
            header,
            @"RUVOREVIV_API\s+([^;]*?)\s*RUVOREVIV_CALL\s+(\w+)\s*\(([^)]*)\)\s*;");
        // Internal: a game calls through HighScores and its thread check.
        if (typeof(RUvoreViv.Native).IsPublic)
            Differ("RUvoreViv.Native is public");
        var methods = typeof(RUvoreViv.Native)
                          .GetMethods(BindingFlags.Public | BindingFlags.Static)
                          .Where(m => (m.Attributes & MethodAttributes.PinvokeImpl) != 0)
                          .ToDictionary(m => m.Name);
        var declared = new HashSet<string>();
        foreach (Match declaration in declarations)
        {
            string name = declaration.Groups[2].Value;
            declared.Add(name);
            MethodInfo method;
            if (!methods.TryGetValue(name, out method))
                Differ(name + ": missing from RUvoreViv.Native");
            else
                CheckFunction(Normal(declaration.Groups[1].Value), name,
                              declaration.Groups[3].Value, method);
        }
        foreach (var name in methods.Keys.Where(n => !declared.Contains(n)))
            Differ(name + ": not in the header");
        // The header's 18 exports and the two Linux input functions.
        if (declared.Count != 20)
            Differ("the header declares " + declared.Count + " functions, " +
                   "this test expects 20");

        foreach (var difference in differences)
            Console.Error.WriteLine("DIFFERS: " + difference);
        if (differences.Count > 0) return 1;
        Console.WriteLine("ok");
        return 0;
    }
}
